// Access to the parallel port's registers, refused while the port channel is not open.
#pragma once

#include <cstdint>

bool Port_Open();
void Port_Close();
uint8_t Port_ReadByte(uint16_t port);
void Port_WriteByte(uint16_t port, uint8_t value);
bool Phys_ReadDword(uint32_t physicalAddress, uint32_t &value);
