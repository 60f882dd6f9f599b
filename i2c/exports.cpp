/*
 * Forwards the C exports to the operation table in the bridge state, so the channel set by
 * I2C_Init answers them. Only I2C_Exec_Command checks its pointers and takes the busy claim; the
 * single-step calls run without it.
 */
#include "qb_i2c.h"

#include "bridge_state.h"
#include "busy_claim.h"

void I2C_Set_SCL_High() { Bridge().Ops.Lines.SetSclHigh(); }
void I2C_Set_SCL_Low() { Bridge().Ops.Lines.SetSclLow(); }
void I2C_Set_SDA_High() { Bridge().Ops.Lines.SetSdaHigh(); }
void I2C_Set_SDA_Low() { Bridge().Ops.Lines.SetSdaLow(); }
uint8_t I2C_Read_SCL() { return Bridge().Ops.Lines.ReadScl(); }
uint8_t I2C_Read_SDA() { return Bridge().Ops.Lines.ReadSda(); }

void I2C_Start() { Bridge().Ops.Start(); }
void I2C_ReStart() { Bridge().Ops.Start(); }
void I2C_Stop() { Bridge().Ops.Stop(); }
void I2C_Ack() { Bridge().Ops.Ack(); }
void I2C_Nack() { Bridge().Ops.Nack(); }
uint8_t I2C_SendByte(uint8_t value) { return Bridge().Ops.SendByte(value); }
uint8_t I2C_ReadByte() { return Bridge().Ops.ReadByte(); }

uint8_t I2C_Exec_Command(uint8_t readFlag, const uint8_t *data, uint8_t writeCount,
                         uint8_t readCount, uint8_t *readBuffer) {
    BridgeState &b = Bridge();
    const bool reads = readFlag == 1;
    // A read needs data even when writeCount is 0, because its address byte is data[0] + 1: 0xA0
    // gives 0xA1.
    const bool buffersGiven =
        (data != nullptr || (writeCount == 0 && !reads)) && (readBuffer != nullptr || !reads);
    if (b.Block == nullptr || !buffersGiven) {
        return 0;
    }
    // Held until return, so the whole transaction runs under one claim.
    BusyClaim claim(*b.Block, *b.System.Block);
    return b.Ops.ExecCommand(readFlag, data, writeCount, readCount, readBuffer);
}
