// What each operating system's port backend provides to SerialPort.
#pragma once

#include <cstdint>
#include <string>

namespace serlink {

class SerialPort;
struct PortImpl;

PortImpl *Backend_Create();
void Backend_Destroy(PortImpl *impl);
// Fresh, unsignalled shutdown, port and write-request events; old ones are dropped only
// when keepOld is false (a monitor that would not stop may still wait on them).
void Backend_RenewEvents(PortImpl *impl, bool keepOld);
// Opens and configures the device; false (after telling the user) when it cannot be opened.
bool Backend_OpenDevice(SerialPort &port, PortImpl *impl, int portNumber, int baud, char parity,
                        int dataBits, int stopBits, uint32_t eventMask);
void Backend_CloseDevice(PortImpl *impl);
void Backend_SignalShutdown(PortImpl *impl);
void Backend_SignalWrite(PortImpl *impl);
// The monitor thread's body; returns when the shutdown event is seen.
void Backend_Monitor(SerialPort &port, PortImpl *impl);
// The system's text for the last error of the calling thread.
std::string Backend_LastErrorText();

} // namespace serlink
