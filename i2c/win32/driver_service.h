// The kernel port-I/O driver's service "QBIOJ", through the service control manager.
#pragma once

#include <string>

bool Drv_Install(const std::string &imagePath);
bool Drv_Start();
bool Drv_Stop();
bool Drv_Remove();
