// read and write: target memory through the driver, by the space prefix of the address.
#include "driver/memory.h"
#include "host/arguments.h"
#include "host/commands/commands.h"
#include "host/interrupt.h"
#include "host/output.h"
#include "host/result_fields.h"
#include "host/session.h"

namespace {

// Each Prepare function checks its arguments completely and, when they are bad, sets *error and
// returns an empty action. Otherwise the returned action holds the parsed address with the count
// or the bytes, and nothing reaches the target until it is run with a session. A read goes to the
// driver in pieces of up to 16 bytes, a write in one call. Both ask session.Answered() after the
// driver call, before they print or record the bytes, so data from a target that did not answer is
// not shown.
constexpr uint32_t BytesPerLine = 16;

void reportAddress(const TargetAddress &address) {
    Result_Set("space", std::string(1, address.Space->Prefix));
    Result_Set("address", int64_t{address.Offset});
}

// The space and address are recorded before the first driver call, so they are set even when the
// read then fails; write records them only after it has succeeded.
bool read(Session &session, const TargetAddress &start, uint32_t count) {
    reportAddress(start);
    for (uint32_t done = 0; done < count; done += BytesPerLine) {
        // Asked before each line, so an interrupted read ends between two lines: those already
        // printed stay, and the command counts as failed.
        if (Interrupt_QuitRequested())
            return false;
        // The last piece may be short: a count of 40 is read as 16, 16 and 8 bytes, at 0, 16 and
        // 32 past the start.
        const uint32_t length = count - done < BytesPerLine ? count - done : BytesPerLine;
        const TargetAddress address{start.Space, start.Offset + done};
        uint8_t bytes[BytesPerLine] = {};
        MemAddrRecord record{address.Tagged(), 0};
        if (session.Driver().AG_MemAcc(MemAcc_Read, bytes, &record, length) != 0) {
            Output_Error("read: refused by the driver");
            return false;
        }
        if (!session.Answered())
            return false;
        // A long read shows its lines as they come.
        Output_Print("%s ", Address_Text(address).c_str());
        for (uint32_t i = 0; i < length; ++i)
            Output_Print(" %02X", bytes[i]);
        Result_AddBytes("bytes", bytes, length);
        Output_Print("\n");
        Output_Flush();
    }
    return true;
}

// The bytes come by value because AG_MemAcc needs a pointer to non-const data, while the vector
// captured by the action is const.
bool write(Session &session, const TargetAddress &address, std::vector<uint8_t> bytes) {
    MemAddrRecord record{address.Tagged(), 0};
    if (session.Driver().AG_MemAcc(MemAcc_Write, bytes.data(), &record,
                                   static_cast<uint32_t>(bytes.size())) != 0) {
        Output_Error("write: refused by the driver");
        return false;
    }
    if (!session.Answered())
        return false;
    Output_Print("%s  %zu byte(s) written\n", Address_Text(address).c_str(), bytes.size());
    reportAddress(address);
    Result_AddBytes("bytes", bytes.data(), bytes.size());
    return true;
}

} // namespace

CommandAction Memory_PrepareRead(const CommandArguments &arguments, std::string *error) {
    const std::vector<std::string> &values = arguments.Values;
    if (values.empty() || values.size() > 2) {
        *error = "takes ADDR [COUNT]";
        return {};
    }
    TargetAddress address{};
    if (!Argument_MemoryAddress(values[0], &address, error))
        return {};
    int64_t count = 1;
    // Bytes from the address to the end of its space: offset 0xF0 in a space of 0x100 leaves 0x10.
    // The offset must lie inside the space, or this unsigned subtraction would wrap.
    const uint32_t room = address.Space->Size - address.Offset;
    if (values.size() == 2 && !Argument_Number(values[1], 1, room, &count)) {
        *error = "bad count '" + values[1] + "' (1 to " + std::to_string(room) + " from " +
                 Address_Text(address) + ")";
        return {};
    }
    return [address, count](Session &session) {
        return read(session, address, static_cast<uint32_t>(count));
    };
}

CommandAction Memory_PrepareWrite(const CommandArguments &arguments, std::string *error) {
    const std::vector<std::string> &values = arguments.Values;
    if (values.size() < 2) {
        *error = "takes ADDR BYTE...";
        return {};
    }
    TargetAddress address{};
    if (!Argument_MemoryAddress(values[0], &address, error))
        return {};
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i < values.size(); ++i) {
        int64_t byte = 0;
        if (!Argument_Number(values[i], 0, 0xFF, &byte)) {
            *error = "bad byte '" + values[i] + "'";
            return {};
        }
        bytes.push_back(static_cast<uint8_t>(byte));
    }
    // Compared with the room left instead of adding offset and length, so the sum cannot overflow.
    // Exactly filling the space is allowed.
    if (bytes.size() > address.Space->Size - address.Offset) {
        *error = "the bytes run past the end of the space";
        return {};
    }
    return [address, bytes](Session &session) { return write(session, address, bytes); };
}
