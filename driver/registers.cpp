#include "driver/registers.h"

#include "driver/address.h"
#include "driver/agdi.h"
#include "driver/answer_watch.h"
#include "driver/driver_state.h"
#include "driver/export_guard.h"
#include "driver/ice/ice.h"
#include "driver/shadow.h"

namespace {

constexpr uint8_t SfrSp = 0x81;
constexpr uint8_t SfrAcc = 0xE0;
constexpr uint8_t SfrB = 0xF0;
// Where the monitor keeps the halted program's registers, below its stack pointer.
constexpr uint8_t AccBelowSp = 5;
constexpr uint8_t DphBelowSp = 3;
constexpr uint8_t DplBelowSp = 2;
constexpr uint8_t PswBelowSp = 1;
constexpr uint8_t Status_Reset = 0x02;
constexpr uint8_t Status_Ready = 0x08;

uint8_t below(uint8_t sp, uint8_t n) { return static_cast<uint8_t>(sp - n); }

// Bank 0's R0 is saved at SP; the other banks' registers are live.
uint8_t registerAddress(uint8_t psw, int i, uint8_t sp) {
    const uint8_t bank = psw & Psw_BankBits;
    if (i == 0 && bank == 0)
        return sp;
    return static_cast<uint8_t>(bank + i);
}

// Registers can be written only into a halted program: in reset or while it runs there is
// no saved copy to change.
bool targetHalted() {
    const AnswerWatch watch;
    const uint8_t status = ICE_ReadCtlDat();
    return watch.AllAnswered() && (status & Status_Reset) == 0 && (status & Status_Ready) != 0;
}

void writePC(uint32_t pc) {
    ICE_WritePC(static_cast<uint16_t>(Addr_ToLinear(pc)));
    Driver.RegisterImage.PC = pc;
    Driver.CurrentPC = pc;
}

// A register's internal RAM byte, which the memory shadow then no longer holds.
void writeIram(uint8_t address, uint8_t value) {
    ICE_WriteIDATA(address, value);
    Shadow_Forget(Addr_Make(Tag_Idata, address), 1);
}

} // namespace

uint32_t PC_Read() { return Addr_CodeForm | Addr_FromLinear(ICE_ReadPC()); }

bool PC_Write(uint32_t pc) {
    if (!targetHalted())
        return false;
    const AnswerWatch watch;
    writePC(pc);
    return watch.AllAnswered();
}

TargetState Regs_Read() {
    if (Driver.RegistersValid)
        return TargetState::Halted;
    if (Driver.TargetRunning)
        return TargetState::NotHalted;
    const AnswerWatch watch;
    const bool inReset = ICE_IsRESET();
    const bool halted = !inReset && ICE_IsRY();
    if (!watch.AllAnswered())
        return TargetState::Unknown;
    RegisterImage image{};
    image.PC = Addr_CodeForm;
    if (halted) {
        image.PC = PC_Read();
        image.SP = ICE_ReadSFR(SfrSp);
        image.ACC = ICE_ReadSFR(SfrAcc);
        image.B = ICE_ReadSFR(SfrB);
        image.DPH = ICE_ReadIDATA(below(image.SP, DphBelowSp));
        image.DPL = ICE_ReadIDATA(below(image.SP, DplBelowSp));
        image.PSW = ICE_ReadIDATA(below(image.SP, PswBelowSp));
        for (int i = 1; i < 8; ++i)
            image.R[i] = ICE_ReadIDATA(registerAddress(image.PSW, i, image.SP));
        image.R[0] = ICE_ReadIDATA(registerAddress(image.PSW, 0, image.SP));
        // Zeros from a silent probe are no register values.
        if (!watch.AllAnswered())
            return TargetState::Unknown;
    }
    Driver.RegisterImage = image;
    Driver.CurrentPC = image.PC;
    return halted ? TargetState::Halted : TargetState::NotHalted;
}

bool Regs_Write(const RegisterImage &record) {
    if (!targetHalted())
        return false;
    // Each register goes back where it is read from: the monitor's copies on the stack,
    // found with the target's SP of now, so the program computes with the edit. Without that
    // SP every copy would land on the wrong byte.
    const AnswerWatch watch;
    const uint8_t sp = ICE_ReadSFR(SfrSp);
    if (!watch.AllAnswered())
        return false;
    writePC(record.PC);
    Driver.RegisterImage = record;
    writeIram(below(sp, AccBelowSp), record.ACC);
    ICE_WriteSFR(SfrB, record.B);
    writeIram(below(sp, DphBelowSp), record.DPH);
    writeIram(below(sp, DplBelowSp), record.DPL);
    writeIram(below(sp, PswBelowSp), record.PSW);
    for (int i = 0; i < 8; ++i)
        writeIram(registerAddress(record.PSW, i, sp), record.R[i]);
    return watch.AllAnswered();
}

uint32_t AG_AllReg(uint32_t code, void * /*ignored*/) {
    return Export_Run(Export_Refuses(Feature_RegistersWhileRunning), 1u, [&]() -> uint32_t {
        switch (code) {
        case Regs_CodeRead:
            Regs_Read();
            return 0;
        case Regs_CodeWrite:
            if (!Regs_Write(Driver.RegisterImage))
                return 1;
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

// 0 done (or an id that writes nothing), 1 when the target took no write.
uint32_t writeRegister(uint32_t id, const void *value) {
    if (id == RegId_PC)
        return PC_Write(*static_cast<const uint32_t *>(value)) ? 0 : 1;
    RegisterImage image = Driver.RegisterImage;
    if (id < 8) {
        image.R[id] = *static_cast<const uint8_t *>(value);
    } else if (id == RegId_Acc) {
        image.ACC = *static_cast<const uint8_t *>(value);
    } else if (id == RegId_Dptr) {
        const uint16_t dptr = *static_cast<const uint16_t *>(value);
        image.DPL = static_cast<uint8_t>(dptr);
        image.DPH = static_cast<uint8_t>(dptr >> 8);
    } else {
        return 0;
    }
    return Regs_Write(image) ? 0 : 1;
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
            if (Regs_Read() != TargetState::Halted)
                return 1;
            return writeRegister(id, value);
        default:
            return 3;
        }
    });
}
