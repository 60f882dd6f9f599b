// QB_I2C: drives an I2C bus over two parallel-port lines or through the USB bridge.
// I2C_Init selects the channel; every other export does nothing and answers 0 until it has
// succeeded.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint8_t I2C_Init(uint8_t mode, uint16_t bitDelay, uint16_t lineDelay);

void I2C_Set_SCL_High(void);
void I2C_Set_SCL_Low(void);
void I2C_Set_SDA_High(void);
void I2C_Set_SDA_Low(void);
uint8_t I2C_Read_SCL(void);
uint8_t I2C_Read_SDA(void);

void I2C_Start(void);
void I2C_ReStart(void);
void I2C_Stop(void);
void I2C_Ack(void);
void I2C_Nack(void);
uint8_t I2C_SendByte(uint8_t value);
uint8_t I2C_ReadByte(void);

uint8_t I2C_Exec_Command(uint8_t readFlag, const uint8_t *data, uint8_t writeCount,
                         uint8_t readCount, uint8_t *readBuffer);

#ifdef __cplusplus
}
#endif
