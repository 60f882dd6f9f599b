// The link library's seven entry points, bound at run time by file name.
#pragma once

#include <cstdint>

struct LinkEntryPoints {
    bool (*Open_Port)(int port, int baud);
    bool (*Close_Port)();
    bool (*Uart_ICE_Command)(uint8_t command, const uint8_t *request, int requestLength,
                             int replyLength, int copyFlag, uint8_t *replyData);
    uint8_t *(*Uart_ICE_Read)(uint8_t *destination, int length);
    bool (*Uart_SendDataA)(const uint8_t *bytes, int length);
    bool (*Uart_Reconnect)();
    int (*EncrypFile)(uint8_t *buffer, unsigned length, const uint8_t *key);
};

// File name of the link library as the platform's loader looks it up.
extern const char *const Link_FileName;

// Loads the library and resolves every entry point; true when all are there. Entry points
// already in place (a bound library or a replacement) are reused.
bool Link_Bind(const char *fileName);
// Open_Port of the entry points in use. The first call on a bound library registers the
// unload hook, which calls Close_Port and then releases the library when the driver is
// unloaded.
bool Link_OpenPort(int port, int baud);
// The entry points in use.
const LinkEntryPoints &Link_Entry();
// Puts other entry points in place of the library's (tests play the link this way); null
// goes back to the bound library's.
void Link_UseEntryPoints(const LinkEntryPoints *replacement);
