// The exchange breakdown natively, against the scripted probe pacing a pty at 115200 baud.
#include "breakdown.h"
#include "pty_probe.h"

#include <cstdlib>

int main() {
    qbtest::PtyProbe probe(qbtest::EchoScript, breakdown::Baud);
    setenv("SERLINK_COM1", probe.SlavePath().c_str(), 1);
    if (!Open_Port(1, breakdown::Baud))
        return 1;
    const bool ran = breakdown::run("native");
    Close_Port();
    return ran ? 0 : 1;
}
