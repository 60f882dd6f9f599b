/*
 * Puts a program into the simulated probe's flash, connects the driver to it and runs it to a
 * chosen address. One of the connecting methods has to come before RunTo, which takes its
 * breakpoint away again once the wait is over.
 */
#include "target_fixture.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/execution.h"
#include "driver/ice/ice.h"
#include "driver/link_patience.h"
#include "hex_records.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

ShortLinkWaits::ShortLinkWaits() : silence_(Go_SilenceLimitMs), recovery_(Link_RecoveryMs) {
    Go_SilenceLimitMs = 600;
    Link_RecoveryMs = 200;
}

ShortLinkWaits::~ShortLinkWaits() {
    Go_SilenceLimitMs = silence_;
    Link_RecoveryMs = recovery_;
}

void TargetTest::Connect(const std::string &program) {
    firmware = &Firmware_Build(program);
    ASSERT_FALSE(firmware->HexFile.empty());
    probe->Flash(firmware->HexFile);
    ASSERT_EQ(AG_Init(AgInit_Connect, nullptr), 0u);
}

void TargetTest::ConnectCode(const std::vector<uint8_t> &code) {
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's file.
    const std::string path = testing::TempDir() + "code" + std::to_string(getpid()) + ".hex";
    std::ofstream(path) << hexFileOf(code, "\n");
    probe->Flash(path);
    std::remove(path.c_str());
    ASSERT_EQ(AG_Init(AgInit_Connect, nullptr), 0u);
}

void TargetTest::RunTo(uint32_t address, bool fromReset) {
    ASSERT_TRUE(ICE_SetBP(address));
    if (fromReset)
        ICE_RunMcu();
    else
        ICE_ExitICE();
    // Each status read lets the running target on by a fixed number of cycles.
    int polls = 0;
    // Gives up after 10000 reads, so a target that never halts ends in the PC check below instead
    // of a hang.
    while (!ICE_IsRY() && ++polls < 10000) {
    }
    ICE_ClearBP(address);
    ASSERT_EQ(ICE_ReadPC(), address) << "the target never reached the address";
    Driver.RegistersValid = 0;
}
