/*
 * Carries out single monitor commands directly on the core's memories, registers and program
 * counter. runMonitorCommand checks that the length fits the command byte before it touches
 * anything, so a rejected command has no effect. Writes answer with the value fetched from the
 * target afterwards rather than an echo of the request. SFR access goes through readSfr and
 * writeSfr, which divert two addresses to the program counter.
 */
#include "probe/monitor.h"

namespace probe {

namespace {

uint8_t readSfr(const mcs51::Core &core, uint8_t address) {
    switch (address) {
    case monitor::PC_LOW:
        return static_cast<uint8_t>(core.pc() & 0xFF);
    case monitor::PC_HIGH:
        return static_cast<uint8_t>(core.pc() >> 8);
    default:
        return core.readDirect(address);
    }
}

void writeSfr(mcs51::Core &core, uint8_t address, uint8_t value) {
    switch (address) {
    case monitor::PC_LOW:
        // Each write replaces one half and keeps the other: with the counter at 0x1234, a low byte
        // of 0x78 gives 0x1278 until the high byte is written too.
        core.setPc(static_cast<uint16_t>((core.pc() & 0xFF00) | value));
        break;
    case monitor::PC_HIGH:
        core.setPc(static_cast<uint16_t>((core.pc() & 0x00FF) | value << 8));
        break;
    default:
        core.writeDirect(address, value);
        break;
    }
}

} // namespace

std::optional<uint8_t> runMonitorCommand(std::span<const uint8_t> command, mcs51::Core &core,
                                         RunControl &control) {
    if (command.empty())
        return std::nullopt;
    const auto length = command.size();
    switch (command[0]) {
    case monitor::LEAVE_ICE:
        if (length != 1)
            return std::nullopt;
        control.leaveMonitor();
        return 0;
    case monitor::READ_IDATA:
        if (length != 2)
            return std::nullopt;
        return core.iram()[command[1]];
    case monitor::WRITE_IDATA: // address, value
        if (length != 3)
            return std::nullopt;
        core.iram()[command[1]] = command[2];
        return core.iram()[command[1]];
    case monitor::READ_SFR:
        if (length != 2)
            return std::nullopt;
        return readSfr(core, command[1]);
    case monitor::WRITE_SFR: // value, address
        if (length != 3)
            return std::nullopt;
        writeSfr(core, command[2], command[1]);
        return readSfr(core, command[2]);
    case monitor::READ_XDATA: {
        if (length != 3)
            return std::nullopt;
        // The high address byte comes first, so 0x12, 0x34 selects cell 0x1234.
        return core.xram()[static_cast<uint16_t>(command[1] << 8 | command[2])];
    }
    case monitor::WRITE_XDATA: {
        if (length != 4)
            return std::nullopt;
        auto &cell = core.xram()[static_cast<uint16_t>(command[1] << 8 | command[2])];
        cell = command[3];
        return cell;
    }
    default:
        return std::nullopt;
    }
}

} // namespace probe
