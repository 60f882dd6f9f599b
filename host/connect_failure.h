// Why a connect failed, in words a user can act on: the device, its permissions, the probe
// or the chip.
#pragma once

#include <cstdint>
#include <string>

// "no probe answered on COM1 (/dev/ttyS0): check the cable, the port and the probe's power"
// and its kin; probeAnswered tells a silent line from a probe that found no QB73K302.
std::string ConnectFailure_Reason(int32_t port, const std::string &device, bool probeAnswered);
