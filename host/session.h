// One debug session of qbhost: bind, connect, run the commands, end the session.
#pragma once

#include "host/command_line.h"
#include "host/driver_library.h"

// Exit status: 0 when the connect and every command succeeded.
int Session_Run(const DriverEntryPoints &driver, const HostOptions &options);
