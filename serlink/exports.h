// The link library's exported entry points, C calling convention, undecorated.
#pragma once

#include <cstdint>

// Windows takes the export list from Serlink.def.
#if defined(_WIN32)
#define SERLINK_API
#else
#define SERLINK_API __attribute__((visibility("default")))
#endif

extern "C" {
SERLINK_API bool Open_Port(int port, int baud);
SERLINK_API bool Close_Port();
SERLINK_API bool Uart_Reconnect();
SERLINK_API bool Uart_SendDataA(const uint8_t *bytes, int length);
SERLINK_API bool Uart_ICE_Command(uint8_t command, const uint8_t *request, int requestLength,
                                  int replyLength, int copyFlag, uint8_t *replyData);
SERLINK_API uint8_t *Uart_ICE_Read(uint8_t *destination, int length);
SERLINK_API int EncrypFile(uint8_t *buffer, unsigned length, const uint8_t *key);
}
