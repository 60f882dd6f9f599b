// The traffic log "icelog.txt" in the current directory.
#pragma once

#include <cstdint>

namespace serlink {

bool Log_Open(); // truncates
void Log_Close();
void Log_Frame(const uint8_t *bytes, int count); // " %02X" per byte, then a line end
void Log_Byte(uint8_t byte);                     // " %02x", no line end

} // namespace serlink
