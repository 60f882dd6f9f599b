// Run control, status and the chip-level commands.
#include "driver/ice/commands.h"
#include "driver/ice/exchange.h"
#include "driver/ice/ice.h"

// Runs, stops and steps the MCU by writing the probe's control and monitor registers, and reads
// back its status. Each operation is a single exchange, except the step, which joins two. Several
// operations drop the exchange's outcome, so their callers learn of a failure only through the
// unanswered count.
uint8_t ChipStatus = 0;

namespace {

constexpr uint8_t StatusInt = 0x01;
constexpr uint8_t StatusReset = 0x02;
constexpr uint8_t StatusEnterIce = 0x04;
constexpr uint8_t StatusReady = 0x08;

// The command id picks the link's reply rule while the value is what reaches the register, so the
// two have to be passed as a matching pair.
bool writeControl(uint8_t command, uint8_t value) {
    return Exchange_Send(command, {FrameStart, op::WriteReg, reg::Control, 1, value, FrameEnd},
                         ReplyShort, true)
        .Done;
}

bool leaveIce() {
    return Exchange_Send(cmd::ExitIce,
                         {FrameStart, op::WriteReg, reg::Monitor, 1, monitor::LeaveIce, FrameEnd},
                         ReplyShort, true)
        .Done;
}

} // namespace

void ICE_SetInterrupt() { writeControl(cmd::SetInterrupt, control::Interrupt); }

void ICE_ClearInterrupt() { leaveIce(); }

bool ICE_ExitICE() { return leaveIce(); }

// The order matters: leaving ICE mode is what lets the MCU go on after the interrupt. A failed
// interrupt does not show in the result, which covers the second exchange alone.
bool ICE_Step() {
    ICE_SetInterrupt();
    return ICE_ExitICE();
}

void ICE_Reset() { writeControl(cmd::McuStop, control::Stop); }

void ICE_RunMcu() { writeControl(cmd::McuRun, control::Run); }

// An unanswered read gives 0, which looks the same as a status with no bit set.
uint8_t ICE_ReadCtlDat() {
    return Exchange_Send(cmd::ReadCtlDat,
                         {FrameStart, op::ReadReg, reg::Control, 1, 0x00, FrameEnd}, ReplyShort,
                         true)
        .Data[0];
}

// Each of these four tests makes its own exchange, so two in a row may see different states; to
// test bits together, read the byte once. A byte of 0x0C means ready and in ICE mode.
bool ICE_IsRY() { return (ICE_ReadCtlDat() & StatusReady) != 0; }
bool ICE_IsINT() { return (ICE_ReadCtlDat() & StatusInt) != 0; }
bool ICE_IsRESET() { return (ICE_ReadCtlDat() & StatusReset) != 0; }
bool ICE_IsEnterICE() { return (ICE_ReadCtlDat() & StatusEnterIce) != 0; }

void ICE_InitOpcodeRegs() {
    Exchange_Send(cmd::OpcodeC1,
                  {FrameStart, op::WriteReg16, reg::OpcodeC1, 2, 0x02, 0xC1, FrameEnd}, ReplyShort,
                  true);
    Exchange_Send(cmd::OpcodeF5,
                  {FrameStart, op::WriteReg16, reg::OpcodeF5, 2, 0x02, 0xCF, FrameEnd}, ReplyShort,
                  true);
}

bool ICE_ReleaseTarget() {
    return Exchange_Send(cmd::Release, {FrameStart, op::ProgramControl, 2, 1, 1, FrameEnd},
                         ReplyShort, true)
        .Done;
}

bool ICE_ReadChipStatus() {
    const ExchangeResult reply = Exchange_Send(
        cmd::ChipStatus, {FrameStart, op::ChipStatus, 0, 1, 0x00, FrameEnd}, ReplyShort, true);
    // Stored even on failure, when it is 0, so an earlier chip's expected bit cannot linger.
    ChipStatus = reply.Data[0];
    return reply.Done;
}
