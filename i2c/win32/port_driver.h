// Direct port access for this process: granted by the kernel driver's device "\\.\QBIOJ" on
// the NT family, open to every process elsewhere.
#pragma once

#include <cstdint>

bool PortDriver_Open();
void PortDriver_Close();
bool PortDriver_ReadPhysDword(uint32_t physicalAddress, uint32_t &value);
