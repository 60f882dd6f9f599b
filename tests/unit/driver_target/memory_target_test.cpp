// Memory requests of the host reaching a running program's memories.
#include "target_fixture.h"

#include "driver/agdi.h"
#include "driver/memory.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

class MemoryOnTarget : public TargetTest {
  protected:
    // Only the start address is set in the record, the length goes separately, and a result other
    // than 0 fails the calling test.
    std::vector<uint8_t> Read(uint32_t address, uint32_t n) {
        std::vector<uint8_t> bytes(n);
        MemAddrRecord record{address, 0};
        EXPECT_EQ(AG_MemAcc(MemAcc_Read, bytes.data(), &record, n), 0u);
        return bytes;
    }
    void Write(uint32_t address, std::vector<uint8_t> bytes) {
        MemAddrRecord record{address, 0};
        EXPECT_EQ(
            AG_MemAcc(MemAcc_Write, bytes.data(), &record, static_cast<uint32_t>(bytes.size())),
            0u);
    }
};

TEST_F(MemoryOnTarget, EachSpaceReadsAndWritesTheProgramsMemory) {
    Connect("counter");
    RunTo(firmware->Address("tick"), true);
    // The first run stops before tick has executed. The second goes on from there until tick comes
    // round again, so P1 has been set from the counter by then.
    RunTo(firmware->Address("tick"));
    const uint32_t greeting = firmware->Address("greeting");
    EXPECT_THAT(Read(0x01000000 | greeting, 6), ElementsAre('h', 'e', 'l', 'l', 'o', 0));
    const uint8_t counter = static_cast<uint8_t>(firmware->Address("counter"));
    EXPECT_EQ(Read(0xF0000000 | counter, 1)[0], Iram(counter));
    EXPECT_EQ(Read(0xF0000090, 1)[0], Read(0xF0000000 | counter, 1)[0]); // P1 = counter

    Write(0x01000000 | greeting, {'H'});
    // The top byte of the address picks the memory: 0xF3 reaches the upper internal RAM at 0xC0,
    // while 0xF0 with 0x90 reaches the port P1.
    Write(0xF3000000 | 0xC0, {0xA5, 0x5A});
    Write(0xF0000090, {0x3C});
    EXPECT_EQ(Xdata(greeting), 'H');
    EXPECT_EQ(Iram(0xC0), 0xA5);
    EXPECT_EQ(Iram(0xC1), 0x5A);
    EXPECT_EQ(Read(0xF0000090, 1)[0], 0x3C);
    EXPECT_THAT(Read(0xF30000C0, 2), ElementsAre(0xA5, 0x5A));
}

} // namespace
