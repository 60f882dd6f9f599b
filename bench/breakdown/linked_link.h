// The link linked into the benchmark and recorded in the driver's place of the library,
// so that each exchange's marks can be read. Its threads, events and port calls are those
// of the library.
#pragma once

void Recorder_InstallLinkedLink();
