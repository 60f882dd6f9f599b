// One 6-byte request and its 6-byte reply over a pty whose far end paces every byte at
// 115200 baud; prints the median exchange time as a ratio to the bytes' wire time.
#include "exchange_timer.h"
#include "pty_probe.h"
#include "serlink/exports.h"

#include <cstdio>
#include <cstdlib>

int main() {
    qbtest::PtyProbe probe(qbtest::EchoScript, linkbench::Baud);
    setenv("SERLINK_COM1", probe.SlavePath().c_str(), 1);
    if (!Open_Port(1, linkbench::Baud))
        return 1;
    linkbench::Figures figures = linkbench::timeExchanges(Uart_ICE_Command);
    Close_Port();
    int status = linkbench::report("native, one 6+6-byte exchange", figures, 1.25);
    std::printf("native: the probe received %zu bytes\n", probe.Received().size());
    return status;
}
