// The texts the link shows when the port fails.
#pragma once

namespace serlink {

void Port_ShowNotFound(const char *deviceName);
void Port_ShowError(const char *operation, const char *systemText, int port);

} // namespace serlink
