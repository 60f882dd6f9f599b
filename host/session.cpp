#include "host/session.h"

#include "host/host_side.h"

#include <cstdio>

namespace {

constexpr uint32_t BytesPerLine = 16;

void printStatus(const DriverEntryPoints &driver) {
    const bool ready = driver.ICE_IsRY();
    const bool interrupt = driver.ICE_IsINT();
    const bool reset = driver.ICE_IsRESET();
    const bool inIce = driver.ICE_IsEnterICE();
    std::printf("status: RY=%d INT=%d RESET=%d EnterICE=%d\n", ready, interrupt, reset, inIce);
    std::printf("PC: 0x%04X\n", static_cast<unsigned>(driver.ICE_ReadPC()));
}

void peek(const DriverEntryPoints &driver, const HostCommand &command) {
    const unsigned width = command.Space == "XDATA" ? 4 : 2;
    for (uint32_t offset = 0; offset < command.Count; ++offset) {
        const uint32_t address = command.Address + offset;
        if (offset % BytesPerLine == 0) {
            // A long read shows its progress line by line.
            if (offset)
                std::printf("\n");
            std::fflush(stdout);
            std::printf("%s 0x%0*X:", command.Space.c_str(), width, static_cast<unsigned>(address));
        }
        std::printf(" %02X", driver.ICE_ReadMem(command.Space.c_str(), address));
    }
    std::printf("\n");
}

void poke(const DriverEntryPoints &driver, const HostCommand &command) {
    for (size_t offset = 0; offset < command.Bytes.size(); ++offset)
        driver.ICE_WriteMem(command.Space.c_str(), command.Address + static_cast<uint32_t>(offset),
                            command.Bytes[offset]);
    std::printf("%s 0x%X: %zu byte(s) written\n", command.Space.c_str(),
                static_cast<unsigned>(command.Address), command.Bytes.size());
}

void runCommand(const DriverEntryPoints &driver, const HostCommand &command) {
    switch (command.Kind) {
    case CommandKind::Connect:
        printStatus(driver);
        break;
    case CommandKind::Peek:
        peek(driver, command);
        break;
    case CommandKind::Poke:
        poke(driver, command);
        break;
    case CommandKind::Reset:
        driver.AG_Init(AgInit_ResetTarget, nullptr);
        break;
    }
    std::fflush(stdout);
}

} // namespace

int Session_Run(const DriverEntryPoints &driver, const HostOptions &options) {
    HostSide host;
    if (!host.HasWindow()) {
        std::fprintf(stderr, "qbhost: cannot create the host window\n");
        return 1;
    }
    char optionText[64];
    std::snprintf(optionText, sizeof optionText, "-S%d -B%d -O%d", static_cast<int>(options.Port),
                  static_cast<int>(options.Baud), static_cast<int>(options.Options));
    host.SetOptionText(optionText);
    host.Bind(driver);

    std::printf("connecting: %s\n", optionText);
    std::fflush(stdout);
    const bool connected = driver.AG_Init(AgInit_Connect, nullptr) == 0;
    if (connected) {
        for (const HostCommand &command : options.Commands)
            runCommand(driver, command);
    } else {
        std::fprintf(stderr, "qbhost: connect failed\n");
    }

    driver.AG_Init(AgInit_EndSession, nullptr);
    host.PumpMessages();
    std::printf("option text: %s\n", host.OptionText().c_str());
    std::fflush(stdout);
    return connected ? 0 : 1;
}
