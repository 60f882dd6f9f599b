// Data memories and the program counter through the probe's monitor command port.
#include "driver/ice/commands.h"
#include "driver/ice/exchange.h"
#include "driver/ice/ice.h"

#include <cstring>

namespace {

// Compared in ICE_ReadSFR and ICE_WriteSFR, because this one register is redirected to internal
// RAM while the program is halted.
constexpr uint8_t SfrAcc = 0xE0;
constexpr uint8_t SfrSp = 0x81;
// The two halves of the program counter travel in ordinary SFR frames, one byte per address.
constexpr uint8_t SfrPcLow = 0xFD;
constexpr uint8_t SfrPcHigh = 0xF5;
// The monitor saves the accumulator on the halted program's stack at SP - 5.
constexpr uint8_t AccBelowSp = 5;

// The byte after reg::Monitor counts what follows it up to FrameEnd: here 2, the operation and the
// address. The command is a parameter because ICE_ReadPC sends the same frame under another code.
ExchangeResult readSfrFrame(uint8_t command, uint8_t address) {
    return Exchange_Send(
        command, {FrameStart, op::WriteReg, reg::Monitor, 2, monitor::ReadSfr, address, FrameEnd},
        ReplyShort, true);
}

// The value goes before the address here, the reverse of the order in ICE_WriteIDATA.
bool writeSfrFrame(uint8_t address, uint8_t value) {
    return Exchange_Send(cmd::SetSfr,
                         {FrameStart, op::WriteReg, reg::Monitor, 3, monitor::WriteSfr, value,
                          address, FrameEnd},
                         ReplyShort, true)
        .Done;
}

// Where the accumulator's saved copy lives; nothing when SP could not be read.
bool savedAccAddress(uint8_t *address) {
    // The subtraction wraps within 8 bits: SP 0x30 gives 0x2B, SP 0x02 gives 0xFD. The address is
    // stored even when the exchange failed, so callers must check the result before using it.
    const ExchangeResult sp = readSfrFrame(cmd::ReadSfr, SfrSp);
    *address = static_cast<uint8_t>(sp.Data[0] - AccBelowSp);
    return sp.Done;
}

enum class Space { Sfr, Idata, Xdata, Unknown };

Space spaceNamed(const char *name) {
    // strcmp must not be given a null pointer, so an absent name is sorted out first.
    if (name == nullptr)
        return Space::Unknown;
    if (std::strcmp(name, "SFR") == 0)
        return Space::Sfr;
    if (std::strcmp(name, "IDATA") == 0)
        return Space::Idata;
    if (std::strcmp(name, "XDATA") == 0)
        return Space::Xdata;
    return Space::Unknown;
}

} // namespace

// The accumulator takes two exchanges, one for SP and one for the saved byte. The 0 returned when
// SP cannot be read looks the same as a stored zero.
uint8_t ICE_ReadSFR(uint8_t address) {
    if (address == SfrAcc) {
        uint8_t saved = 0;
        return savedAccAddress(&saved) ? ICE_ReadIDATA(saved) : 0;
    }
    return readSfrFrame(cmd::ReadSfr, address).Data[0];
}

// Nothing is returned, so a caller that must know whether the write landed has to watch the
// exchanges, as writeChunk does with AnswerWatch.
void ICE_WriteSFR(uint8_t address, uint8_t value) {
    if (address == SfrAcc) {
        // Without SP the saved copy's place is unknown: writing anyway would hit another byte.
        uint8_t saved = 0;
        if (savedAccAddress(&saved))
            ICE_WriteIDATA(saved, value);
        return;
    }
    writeSfrFrame(address, value);
}

uint8_t ICE_ReadIDATA(uint8_t address) {
    return Exchange_Send(
               cmd::ReadIdata,
               {FrameStart, op::WriteReg, reg::Monitor, 2, monitor::ReadIdata, address, FrameEnd},
               ReplyShort, true)
        .Data[0];
}

bool ICE_WriteIDATA(uint8_t address, uint8_t value) {
    return Exchange_Send(cmd::SetIdata,
                         {FrameStart, op::WriteReg, reg::Monitor, 3, monitor::WriteIdata, address,
                          value, FrameEnd},
                         ReplyShort, true)
        .Done;
}

// The address is sent high byte first: 0x1234 goes out as 0x12, 0x34.
uint8_t ICE_ReadXDATA(uint16_t address) {
    return Exchange_Send(cmd::ReadXdata,
                         {FrameStart, op::WriteReg, reg::Monitor, 3, monitor::ReadXdata,
                          static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                          FrameEnd},
                         ReplyShort, true)
        .Data[0];
}

bool ICE_WriteXDATA(uint16_t address, uint8_t value) {
    return Exchange_Send(cmd::SetXdata,
                         {FrameStart, op::WriteReg, reg::Monitor, 4, monitor::WriteXdata,
                          static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), value,
                          FrameEnd},
                         ReplyShort, true)
        .Done;
}

// Two separate exchanges fetch the halves, so they belong together only while the target stands
// still. Low 0x34 and high 0x12 give 0x1234.
uint16_t ICE_ReadPC() {
    const uint8_t low = readSfrFrame(cmd::ReadSfrPc, SfrPcLow).Data[0];
    const uint8_t high = readSfrFrame(cmd::ReadSfrPc, SfrPcHigh).Data[0];
    return static_cast<uint16_t>(high << 8 | low);
}

bool ICE_WritePC(uint16_t pc) {
    // Both results are stored before they are combined, so the high byte is sent even when the low
    // one failed.
    const bool lowDone = writeSfrFrame(SfrPcLow, static_cast<uint8_t>(pc));
    const bool highDone = writeSfrFrame(SfrPcHigh, static_cast<uint8_t>(pc >> 8));
    // A half-written PC is not a success.
    return lowDone && highDone;
}

// The casts drop the upper address bits: 0x1F0 in IDATA reads 0xF0. An unknown or null space gives
// 0 without any exchange.
uint8_t ICE_ReadMem(const char *space, uint32_t address) {
    switch (spaceNamed(space)) {
    case Space::Sfr:
        return ICE_ReadSFR(static_cast<uint8_t>(address));
    case Space::Idata:
        return ICE_ReadIDATA(static_cast<uint8_t>(address));
    case Space::Xdata:
        return ICE_ReadXDATA(static_cast<uint16_t>(address));
    case Space::Unknown:
        break;
    }
    return 0;
}

// Failed writes are not reported, and an unknown space writes nothing.
void ICE_WriteMem(const char *space, uint32_t address, uint8_t value) {
    switch (spaceNamed(space)) {
    case Space::Sfr:
        ICE_WriteSFR(static_cast<uint8_t>(address), value);
        break;
    case Space::Idata:
        ICE_WriteIDATA(static_cast<uint8_t>(address), value);
        break;
    case Space::Xdata:
        ICE_WriteXDATA(static_cast<uint16_t>(address), value);
        break;
    case Space::Unknown:
        break;
    }
}
