// Code flash: stop, erase, page select, 8-byte program and read, completion wait.
#include "driver/ice/commands.h"
#include "driver/ice/exchange.h"
#include "driver/ice/ice.h"

#include <cstring>

namespace {
// Drives the code flash with one exchange per step, leaving the order to the caller: a page must
// be selected before its bytes are programmed or read. Only the read asks for reply data; the
// others need just the success flag.
constexpr uint8_t PageRegister = 1;
constexpr int FlashChunk = 8;
} // namespace

bool ICE_StopMCU() {
    return Exchange_Send(cmd::StopMcuStrict,
                         {FrameStart, op::WriteReg, reg::Control, 1, control::Stop, FrameEnd},
                         ReplyShort, false)
        .Done;
}

bool ICE_EraseFlash() {
    return Exchange_Send(cmd::EraseFlash, {FrameStart, op::EraseFlash, 0, 1, 0x00, FrameEnd},
                         ReplyShort, false)
        .Done;
}

// The wait is bounded by the exchange's retry limit, so false can also mean that the flash was
// still busy.
bool ICE_WaitDone() {
    return Exchange_Send(cmd::WaitDone, {FrameStart, op::WaitDone, 0, 1, 0x00, FrameEnd},
                         ReplyShort, false)
        .Done;
}

// The probe keeps the page for later transfers: code address 0x1234 needs page 0x12 here, then low
// byte 0x34.
bool ICE_SetFlashPage(uint8_t page) {
    return Exchange_Send(cmd::SetFlashPage,
                         {FrameStart, op::ProgramControl, PageRegister, 1, page, FrameEnd},
                         ReplyShort, false)
        .Done;
}

bool ICE_WriteFlash8(uint8_t lowByte, const uint8_t bytes[8]) {
    // Thirteen bytes: four of header, eight of code, then the end mark.
    uint8_t frame[5 + FlashChunk] = {FrameStart, op::WriteCode, lowByte, FlashChunk};
    std::memcpy(frame + 4, bytes, FlashChunk);
    frame[4 + FlashChunk] = FrameEnd;
    return Exchange_Send(cmd::WriteFlash, frame, sizeof frame, ReplyShort, false).Done;
}

bool ICE_ReadFlash8(uint8_t lowByte, uint8_t bytes[8]) {
    const ExchangeResult reply = Exchange_Send(
        cmd::ReadFlash, {FrameStart, op::ReadCode, lowByte, FlashChunk, 0x00, FrameEnd}, ReplyCode,
        true);
    // A failed read fills the caller's bytes with zeros, so only the result tells it from flash
    // that holds zeros.
    std::memcpy(bytes, reply.Data, FlashChunk);
    return reply.Done;
}
