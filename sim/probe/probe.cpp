/*
 * Takes raw bytes from the host, cuts them into frames, acts on complete ones and queues the
 * replies. feed passes a frame to handleChipTag or handleRequest; a request that is not muted goes
 * to answer, which picks a handler by the operation byte. A handler returns reply bytes, or
 * nothing by way of refuse, and send runs each reply past the fault injector before queueing it.
 * The caller empties the queue with takeReplies or takeOutput. Run control works on the same core
 * and registers as the handlers.
 */
#include "probe/probe.h"

#include "mcs51/intel_hex.h"
#include "probe/monitor.h"
#include "probe/wire_format.h"

#include <string_view>

namespace probe {

namespace {

// A view of the start of the core's code memory, not a copy: what is programmed here is what the
// core holds as code. The core must outlive the view.
std::span<uint8_t> flashCells(mcs51::Core &core) {
    return std::span<uint8_t>(core.code()).first(mcs51::kFlashSize);
}

// Which of the download's operations a request is, if any.
std::optional<FlashOperation> flashOperation(std::span<const uint8_t> frame) {
    const uint8_t operation = frame[1];
    const uint8_t address = frame[2];
    // Six bytes are four of header, one of data and the end byte, so frame[4] is read only when it
    // is the single data byte.
    const bool stopValue = frame.size() == 6 && frame[4] == 2;
    switch (operation) {
    case op::WRITE_REGISTER:
        if (address == kControlRegister && stopValue)
            return FlashOperation::Stop;
        return std::nullopt;
    case op::ERASE:
        return FlashOperation::Erase;
    case op::PROGRAM_CONTROL:
        if (address == kPageRegister)
            return FlashOperation::Page;
        return std::nullopt;
    case op::WRITE_CODE:
        return FlashOperation::Write;
    case op::WAIT_DONE:
        return FlashOperation::Done;
    case op::READ_CODE:
        return FlashOperation::Read;
    default:
        return std::nullopt;
    }
}

} // namespace

// Members are built in the order the class declares them, so the core and the registers must stay
// declared ahead of the flash and run control that refer to them.
Probe::Probe(const ProbeOptions &options)
    : core_(std::make_unique<mcs51::Core>()), flash_(flashCells(*core_)),
      control_(*core_, registers_, options.start), faults_(options.faults),
      otherChip_(options.otherChip), misreportBreakpoints_(options.misreportBreakpoints) {}

void Probe::feed(std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) {
        switch (reader_.push(byte)) {
        case ReadEvent::Pending:
            break;
        case ReadEvent::Skipped:
            trace("-- ignored byte " + hexText(std::span(&byte, 1)));
            break;
        case ReadEvent::Malformed:
            trace("-- malformed frame " + hexText(reader_.frame()));
            break;
        case ReadEvent::Complete:
            // The handlers get a view of the reader's own buffer, which holds until a later byte
            // ends another frame; they must not keep it.
            if (reader_.isChipTag())
                handleChipTag(reader_.frame());
            else
                handleRequest(reader_.frame());
            break;
        }
    }
}

std::vector<Reply> Probe::takeReplies() {
    std::vector<Reply> replies;
    // The swap leaves the queue empty, so a reply is handed out once, whether through here or
    // through takeOutput.
    replies.swap(replies_);
    return replies;
}

std::vector<uint8_t> Probe::takeOutput() {
    std::vector<uint8_t> bytes;
    for (const Reply &reply : takeReplies())
        bytes.insert(bytes.end(), reply.bytes.begin(), reply.bytes.end());
    return bytes;
}

void Probe::abandonPartialFrame() {
    if (reader_.midFrame())
        trace("-- abandoned an unfinished frame");
    reader_.abandon();
}

std::string Probe::loadHexFile(const std::string &path) {
    // The loader gets the cells themselves, so the run-state check of flashCommand does not apply
    // to it.
    return mcs51::loadIntelHexFile(path, flashCells(*core_));
}

void Probe::handleChipTag(std::span<const uint8_t> frame) {
    // Skips the two start bytes, 55 0F; the end byte stays outside the tag as well.
    const auto tag = frame.subspan(2, kChipTagLength);
    trace("-> " + hexText(frame) + " (chip tag \"" + std::string(tag.begin(), tag.end()) + "\")");
    // Every tag gets the same acknowledgement; which chip is fitted shows in the chip status.
    send({kFrameStart, 0x80, 0x00, 0x01, 0xFF, kFrameEnd});
}

void Probe::handleRequest(std::span<const uint8_t> frame) {
    trace("-> " + hexText(frame));
    // The request is counted only if it is a flash operation, and it counts even if its handler
    // would refuse it. A muted one returns before answer runs, so it leaves the target unchanged.
    if (const auto operation = flashOperation(frame); operation && faults_.mutes(*operation)) {
        trace("-- fault: request ignored");
        return;
    }
    if (Answer reply = answer(frame))
        send(std::move(*reply));
}

void Probe::send(std::vector<uint8_t> reply) {
    std::vector<std::string> notes;
    // Faults strike after the request has been carried out: a dropped or silenced reply does not
    // undo the command's effect.
    std::optional<Reply> out = faults_.apply(std::move(reply), notes);
    for (const std::string &note : notes)
        trace("-- " + note);
    if (!out)
        return;
    trace("<- " + hexText(out->bytes));
    replies_.push_back(std::move(*out));
}

Probe::Answer Probe::answer(std::span<const uint8_t> frame) {
    const uint8_t operation = frame[1];
    const uint8_t address = frame[2];
    const uint8_t count = frame[3];
    // Between the header and the end byte: the data of a write, the placeholder of a read.
    const auto body = frame.subspan(4, frame.size() - 5);
    switch (operation) {
    case op::WRITE_REGISTER:
        return writeRegister(address, body);
    case op::READ_REGISTER:
        return readRegister(address, count);
    case op::WRITE_REGISTER16:
        return writeRegister16(address, body);
    case op::READ_REGISTER16:
        return readRegister16(address, count);
    case op::PROGRAM_CONTROL:
        return programControl(address, body);
    case op::CHIP_STATUS: {
        const uint8_t chip = otherChip_ ? kChipStatusOtherChip : kChipStatusQB73K302;
        return makeReply(operation, address, std::span(&chip, 1));
    }
    case op::WAIT_DONE:
    case op::ERASE:
    case op::WRITE_CODE:
        return flashCommand(operation, address, body);
    case op::READ_CODE:
        return readCode(address, count);
    default:
        return refuse("unknown operation");
    }
}

Probe::Answer Probe::writeRegister(uint8_t address, std::span<const uint8_t> data) {
    if (address == kMonitorPort) {
        // Monitor commands vary in length, so they are handled ahead of the one-byte rule below.
        const std::optional<uint8_t> result = runMonitorCommand(data, *core_, control_);
        if (!result)
            return refuse("unknown monitor command");
        return makeReply(op::WRITE_REGISTER, address, std::span(&*result, 1));
    }
    if (data.size() != 1)
        return refuse("a register write carries one byte");
    const uint8_t value = data[0];
    if (address == kControlRegister) {
        switch (value) {
        case 0:
            control_.runFromReset();
            break;
        case 1:
            control_.setInterrupt();
            break;
        case 2:
            control_.holdInReset();
            break;
        default:
            return refuse("unknown control value");
        }
    } else if (address < EmulatorRegisters::kSize) {
        registers_.write(address, value);
    } else {
        return refuse("no such register");
    }
    return makeReply(op::WRITE_REGISTER, address, data);
}

Probe::Answer Probe::readRegister(uint8_t address, uint8_t count) {
    if (count != 1)
        return refuse("a register read returns one byte");
    uint8_t value;
    // The control register is not kept in the file: reading it gives the run status, not the value
    // last written.
    if (address == kControlRegister)
        value = control_.status();
    else if (address < EmulatorRegisters::kSize)
        value = registers_.read(address);
    else
        return refuse("no such register");
    return makeReply(op::READ_REGISTER, address, std::span(&value, 1));
}

Probe::Answer Probe::writeRegister16(uint8_t address, std::span<const uint8_t> data) {
    // The sum is computed as int, so address 0xFF does not wrap to 0. The last pair that fits
    // starts at 0x1E; 0x1F would need a byte past the file.
    if (data.size() != 2 || address + 1 >= EmulatorRegisters::kSize)
        return refuse("no such 16-bit register");
    registers_.write(address, data[0]);
    registers_.write(static_cast<uint8_t>(address + 1), data[1]);
    // Like every write, acknowledged with a single byte: the last one written.
    return makeReply(op::WRITE_REGISTER16, address, data.last(1));
}

Probe::Answer Probe::readRegister16(uint8_t address, uint8_t count) {
    if (count != 2 || address + 1 >= EmulatorRegisters::kSize)
        return refuse("no such 16-bit register");
    uint16_t value = static_cast<uint16_t>(registers_.read(address) << 8 |
                                           registers_.read(static_cast<uint8_t>(address + 1)));
    // Slot addresses start at 1, 4 and so on up to 22, where 22 / 3 = 7 is the last slot; 25 gives
    // 8 and is left out.
    const bool slotRegister = address % 3 == 1 && address / 3 < EmulatorRegisters::kSlots;
    if (misreportBreakpoints_ && slotRegister) {
        // Only the answer is inverted. The file keeps the true address, so the breakpoint itself
        // still works as set.
        value = static_cast<uint16_t>(~value);
        trace("-- fault: breakpoint read-back misreported");
    }
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return makeReply(op::READ_REGISTER16, address, bytes);
}

Probe::Answer Probe::programControl(uint8_t address, std::span<const uint8_t> data) {
    if (data.size() != 1)
        return refuse("a programming-control write carries one byte");
    if (address == kPageRegister) {
        // The page holds for all later code reads and writes until it is set again.
        flash_.setPage(data[0]);
    } else if (address == kReleaseRegister && data[0] == 1) {
        // Released, the chip runs its program from reset on its own, free of breakpoints.
        registers_.write(EmulatorRegisters::kEnableMask, 0);
        // Started after the mask is cleared, so the run begins with no slot enabled; the slot
        // addresses themselves stay in the file.
        control_.runFromReset();
    } else {
        return refuse("unknown programming-control register");
    }
    return makeReply(op::PROGRAM_CONTROL, address, data);
}

Probe::Answer Probe::flashCommand(uint8_t operation, uint8_t address,
                                  std::span<const uint8_t> data) {
    if (data.empty())
        return refuse("command without data");
    // Placed ahead of the run-state check, so it is answered while the target runs too.
    if (operation == op::WAIT_DONE) {
        // Flash work completes within its own frame, so there is never anything to wait for.
        const uint8_t done = 0;
        return makeReply(operation, address, std::span(&done, 1));
    }
    if (control_.state() != RunState::Reset)
        return refuse("flash is only erased or programmed while the chip is stopped");
    // An erase clears the whole flash whatever the page, address or data. A write may run over a
    // page end: page 1, address 0xF0 and 32 bytes fill 0x01F0 to 0x020F.
    if (operation == op::ERASE) {
        flash_.eraseAll();
    } else if (!flash_.program(flash_.address(address), data)) {
        return refuse("write beyond the flash");
    }
    // Taking the last byte relies on the empty check at the top.
    return makeReply(operation, address, data.last(1));
}

Probe::Answer Probe::readCode(uint8_t address, uint8_t count) {
    if (count < 1 || count > 8)
        return refuse("a code read returns 1 to 8 bytes");
    std::vector<uint8_t> bytes;
    for (uint8_t i = 0; i < count; ++i) {
        // The 16-bit address carries into the next page and wraps from 0xFFFF to 0. Cells past the
        // flash answer 0xFF instead of being refused, unlike a write there.
        const auto cell = static_cast<uint16_t>(flash_.address(address) + i);
        bytes.push_back(faults_.readBack(cell, flash_.read(cell)));
    }
    return makeReply(op::READ_CODE, address, bytes);
}

// The host gets no error reply, just silence; the reason appears only in the trace.
Probe::Answer Probe::refuse(const std::string &why) {
    trace("-- no reply: " + why);
    return std::nullopt;
}

void Probe::trace(const std::string &line) const {
    // Calling an empty std::function would throw, and a probe without a trace sink is allowed.
    if (trace_)
        trace_(line);
}

} // namespace probe
