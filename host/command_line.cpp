#include "host/command_line.h"

#include <cstdlib>
#include <limits>

const char *const CommandLine_Usage =
    "usage: qbhost [--help] [--driver FILE] [--port N] [--baud N] [--options N] [COMMAND...]\n"
    "  --driver FILE   the driver library (default: the one beside qbhost)\n"
    "  --port N        COM port (1); on Linux SERLINK_COM<N> names its device\n"
    "  --baud N        baud rate (115200)\n"
    "  --options N     download options word (0x700)\n"
    "commands (run in one debug session, connect when none is given):\n"
    "  connect                    print the emulator status and the program counter\n"
    "  peek SPACE ADDR [COUNT]    read bytes of SFR, IDATA or XDATA\n"
    "  poke SPACE ADDR BYTE...    write bytes\n"
    "  reset                      reset the target\n"
    "numbers are decimal, or hexadecimal with 0x\n";

namespace {

// Decimal, or hexadecimal after 0x; the whole text must be the number.
bool parseNumber(const std::string &text, int64_t low, int64_t high, int64_t *value) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 12)
        return false;
    char *end = nullptr;
    const long long parsed = std::strtoll(digits.c_str(), &end, hex ? 16 : 10);
    if (*end != '\0' || digits[0] == '-' || digits[0] == '+' || digits[0] == ' ')
        return false;
    if (parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

uint32_t spaceSize(const std::string &space) {
    if (space == "SFR" || space == "IDATA")
        return 0x100;
    if (space == "XDATA")
        return 0x10000;
    return 0;
}

bool isCommandWord(const std::string &word) {
    return word == "connect" || word == "peek" || word == "poke" || word == "reset";
}

class Parser {
  public:
    Parser(const std::vector<std::string> &arguments, std::string *error)
        : arguments_(arguments), error_(error) {}

    bool Run(HostOptions *options) {
        while (next_ < arguments_.size() && arguments_[next_].rfind("--", 0) == 0) {
            if (!parseOption(options))
                return false;
        }
        while (next_ < arguments_.size()) {
            HostCommand command;
            if (!parseCommand(&command))
                return false;
            options->Commands.push_back(command);
        }
        if (options->Commands.empty())
            options->Commands.push_back(HostCommand{});
        return true;
    }

  private:
    bool fail(const std::string &reason) {
        *error_ = reason;
        return false;
    }

    bool takeNumber(const char *what, int64_t low, int64_t high, int64_t *value) {
        if (next_ >= arguments_.size())
            return fail(std::string("missing ") + what);
        const std::string &text = arguments_[next_++];
        if (!parseNumber(text, low, high, value))
            return fail(std::string("bad ") + what + " '" + text + "'");
        return true;
    }

    bool parseOption(HostOptions *options) {
        const std::string name = arguments_[next_++];
        if (name == "--help") {
            options->ShowHelp = true;
            return true;
        }
        if (name == "--driver") {
            if (next_ >= arguments_.size())
                return fail("missing driver file");
            options->DriverFile = arguments_[next_++];
            return true;
        }
        constexpr int64_t Int32Max = std::numeric_limits<int32_t>::max();
        int64_t value = 0;
        if (name == "--port") {
            if (!takeNumber("port", 1, 255, &value))
                return false;
            options->Port = static_cast<int32_t>(value);
        } else if (name == "--baud") {
            if (!takeNumber("baud rate", 1, Int32Max, &value))
                return false;
            options->Baud = static_cast<int32_t>(value);
        } else if (name == "--options") {
            if (!takeNumber("options", 0, Int32Max, &value))
                return false;
            options->Options = static_cast<int32_t>(value);
        } else {
            return fail("unknown option '" + name + "'");
        }
        return true;
    }

    bool parseSpaceAndAddress(HostCommand *command) {
        if (next_ >= arguments_.size())
            return fail("missing memory space");
        command->Space = arguments_[next_++];
        const uint32_t size = spaceSize(command->Space);
        if (size == 0)
            return fail("unknown memory space '" + command->Space + "' (SFR, IDATA, XDATA)");
        int64_t address = 0;
        if (!takeNumber("address", 0, size - 1, &address))
            return false;
        command->Address = static_cast<uint32_t>(address);
        return true;
    }

    bool parseCommand(HostCommand *command) {
        const std::string word = arguments_[next_++];
        if (word == "connect") {
            command->Kind = CommandKind::Connect;
        } else if (word == "reset") {
            command->Kind = CommandKind::Reset;
        } else if (word == "peek") {
            command->Kind = CommandKind::Peek;
            if (!parseSpaceAndAddress(command))
                return false;
            if (next_ < arguments_.size() && !isCommandWord(arguments_[next_])) {
                const uint32_t room = spaceSize(command->Space) - command->Address;
                int64_t count = 0;
                if (!takeNumber("count", 1, room, &count))
                    return false;
                command->Count = static_cast<uint32_t>(count);
            }
        } else if (word == "poke") {
            command->Kind = CommandKind::Poke;
            if (!parseSpaceAndAddress(command))
                return false;
            while (next_ < arguments_.size() && !isCommandWord(arguments_[next_])) {
                int64_t byte = 0;
                if (!takeNumber("byte", 0, 0xFF, &byte))
                    return false;
                command->Bytes.push_back(static_cast<uint8_t>(byte));
            }
            if (command->Bytes.empty())
                return fail("poke needs at least one byte");
            if (command->Bytes.size() > spaceSize(command->Space) - command->Address)
                return fail("poke runs past the end of " + command->Space);
        } else {
            return fail("unknown command '" + word + "'");
        }
        return true;
    }

    const std::vector<std::string> &arguments_;
    std::string *error_;
    size_t next_ = 0;
};

} // namespace

bool CommandLine_Parse(const std::vector<std::string> &arguments, HostOptions *options,
                       std::string *error) {
    return Parser(arguments, error).Run(options);
}
