#include "target_fixture.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/ice/ice.h"

void TargetTest::Connect(const std::string &program) {
    firmware = &Firmware_Build(program);
    ASSERT_FALSE(firmware->HexFile.empty());
    probe->Flash(firmware->HexFile);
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
    while (!ICE_IsRY() && ++polls < 10000) {
    }
    ICE_ClearBP(address);
    ASSERT_EQ(ICE_ReadPC(), address) << "the target never reached the address";
    Driver.RegistersValid = 0;
}
