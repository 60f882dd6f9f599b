#include "driver/flash/fallback_program.h"

#include "driver/ice/ice.h"
#include "platform/sys.h"

namespace {

constexpr uint8_t FallbackCode[24] = {
    0x02, 0x00, 0x03, // LJMP 0003h
    0x75, 0x81, 0xD8, // MOV SP,#0D8h
    0x75, 0xD0, 0x00, // MOV PSW,#00h
    0x78, 0x05,       // MOV R0,#05h
    0x74, 0xA0,       // MOV A,#0A0h
    0xF2,             // MOVX @R0,A
    0x74, 0x80,       // MOV A,#80h
    0x90, 0x00, 0x73, // MOV DPTR,#0073h
    0xF0,             // MOVX @DPTR,A
    0x80, 0xFE,       // SJMP $
    0xFF, 0xFF,       // padding to whole chunks
};
constexpr uint32_t EraseSettleMs = 450;

} // namespace

void WriteFallbackProgram() {
    ICE_StopMCU();
    ICE_EraseFlash();
    ICE_WaitDone();
    platform::Sleep_Ms(EraseSettleMs);
    ICE_SetFlashPage(0);
    for (uint8_t low = 0; low < sizeof FallbackCode; low += 8) {
        ICE_WriteFlash8(low, FallbackCode + low);
        ICE_WaitDone();
    }
}
