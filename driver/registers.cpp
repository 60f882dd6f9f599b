#include "driver/registers.h"

#include "driver/address.h"
#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/export_guard.h"
#include "driver/ice/ice.h"

namespace {

constexpr uint8_t SfrSp = 0x81;
constexpr uint8_t SfrAcc = 0xE0;
constexpr uint8_t SfrB = 0xF0;
// Where the monitor keeps the halted program's registers, below its stack pointer.
constexpr uint8_t DphBelowSp = 3;
constexpr uint8_t DplBelowSp = 2;
constexpr uint8_t PswBelowSp = 1;

uint8_t below(uint8_t sp, uint8_t n) { return static_cast<uint8_t>(sp - n); }

// Bank 0's R0 is saved at SP; the other banks' registers are live.
uint8_t registerAddress(uint8_t psw, int i, uint8_t sp) {
    const uint8_t bank = psw & Psw_BankBits;
    if (i == 0 && bank == 0)
        return sp;
    return static_cast<uint8_t>(bank + i);
}

} // namespace

uint32_t PC_Read() { return Addr_CodeForm | Addr_FromLinear(ICE_ReadPC()); }

void PC_Write(uint32_t pc) {
    ICE_WritePC(static_cast<uint16_t>(Addr_ToLinear(pc)));
    Driver.RegisterImage.PC = pc;
    Driver.CurrentPC = pc;
}

void Regs_Read() {
    if (Driver.RegistersValid || Driver.TargetRunning)
        return;
    RegisterImage &image = Driver.RegisterImage;
    if (ICE_IsRESET() || !ICE_IsRY()) {
        image = {};
        image.PC = Driver.CurrentPC = Addr_CodeForm;
        return;
    }
    image.PC = Driver.CurrentPC = PC_Read();
    image.SP = ICE_ReadSFR(SfrSp);
    image.ACC = ICE_ReadSFR(SfrAcc);
    image.B = ICE_ReadSFR(SfrB);
    image.DPH = ICE_ReadIDATA(below(image.SP, DphBelowSp));
    image.DPL = ICE_ReadIDATA(below(image.SP, DplBelowSp));
    image.PSW = ICE_ReadIDATA(below(image.SP, PswBelowSp));
    for (int i = 1; i < 8; ++i)
        image.R[i] = ICE_ReadIDATA(registerAddress(image.PSW, i, image.SP));
    image.R[0] = ICE_ReadIDATA(registerAddress(image.PSW, 0, image.SP));
}

void Regs_Write(const RegisterImage &record) {
    if (ICE_IsRESET())
        return;
    PC_Write(record.PC);
    Driver.RegisterImage = record;
    // Each register goes back where it is read from: the monitor's copies on the stack,
    // found with the target's SP of now, so the program computes with the edit.
    ICE_WriteSFR(SfrAcc, record.ACC);
    ICE_WriteSFR(SfrB, record.B);
    const uint8_t sp = ICE_ReadSFR(SfrSp);
    ICE_WriteIDATA(below(sp, DphBelowSp), record.DPH);
    ICE_WriteIDATA(below(sp, DplBelowSp), record.DPL);
    ICE_WriteIDATA(below(sp, PswBelowSp), record.PSW);
    for (int i = 0; i < 8; ++i)
        ICE_WriteIDATA(registerAddress(record.PSW, i, sp), record.R[i]);
}

uint32_t AG_AllReg(uint32_t code, void * /*ignored*/) {
    return Export_Run(Export_Refuses(Feature_RegistersWhileRunning), 1u, [&]() -> uint32_t {
        switch (code) {
        case Regs_CodeRead:
            Regs_Read();
            return 0;
        case Regs_CodeWrite:
            Regs_Write(Driver.RegisterImage);
            Driver.RegistersValid = 1;
            return 0;
        default:
            return 3;
        }
    });
}

namespace {

void readRegister(uint32_t id, void *value) {
    const RegisterImage &image = Driver.RegisterImage;
    if (id < 8)
        *static_cast<uint8_t *>(value) = image.R[id];
    else if (id == RegId_Acc)
        *static_cast<uint8_t *>(value) = image.ACC;
    else if (id == RegId_Dptr)
        *static_cast<uint16_t *>(value) = static_cast<uint16_t>(image.DPH << 8 | image.DPL);
    else if (id == RegId_PC)
        *static_cast<uint32_t *>(value) = image.PC;
}

void writeRegister(uint32_t id, const void *value) {
    RegisterImage &image = Driver.RegisterImage;
    if (id == RegId_PC) {
        const uint32_t pc = *static_cast<const uint32_t *>(value);
        Driver.CurrentPC = pc;
        PC_Write(pc);
        return;
    }
    if (id < 8) {
        image.R[id] = *static_cast<const uint8_t *>(value);
    } else if (id == RegId_Acc) {
        image.ACC = *static_cast<const uint8_t *>(value);
    } else if (id == RegId_Dptr) {
        const uint16_t dptr = *static_cast<const uint16_t *>(value);
        image.DPL = static_cast<uint8_t>(dptr);
        image.DPH = static_cast<uint8_t>(dptr >> 8);
    } else {
        return;
    }
    Regs_Write(image);
}

} // namespace

uint32_t AG_RegAcc(uint32_t code, uint32_t id, void *value) {
    return Export_Run(Export_Refuses(Feature_RegistersWhileRunning), 1u, [&]() -> uint32_t {
        switch (code) {
        case Regs_CodeRead:
            Regs_Read();
            readRegister(id, value);
            return 0;
        case Regs_CodeWrite:
            // All registers are written back: a stale image would move the PC and undo the
            // program's other registers.
            Regs_Read();
            writeRegister(id, value);
            return 0;
        default:
            return 3;
        }
    });
}
