/*
 * Checks how argument words become HostOptions with a list of prepared commands, and how address
 * text becomes a tagged target address. Most tests go through parsed, which expects success, and
 * wordsOf, which reduces the result to the command words. The table of refusals calls
 * CommandLine_Parse itself and compares the reason it gives.
 */
#include "host/arguments.h"
#include "host/command_line.h"

#include <gtest/gtest.h>

namespace {

// A failed parse is recorded with its reason but does not stop the test, since gtest's ASSERT
// macros need a function that returns void. The options come back as far as they were filled.
HostOptions parsed(const std::vector<std::string> &arguments) {
    HostOptions options;
    std::string error;
    EXPECT_TRUE(CommandLine_Parse(arguments, &options, &error)) << error;
    return options;
}

std::vector<std::string> wordsOf(const HostOptions &options) {
    std::vector<std::string> words;
    for (const PreparedCommand &command : options.Commands)
        words.emplace_back(command.Row->Word);
    return words;
}

TEST(CommandLine, GlobalOptionsComeFirst) {
    const HostOptions options = parsed(
        {"--port", "3", "--baud", "0x2580", "--options", "1793", "--driver", "d.so", "regs"});
    EXPECT_EQ(options.Port, 3);
    // 0x2580 is 9600, so hexadecimal is taken as well as decimal.
    EXPECT_EQ(options.Baud, 9600);
    EXPECT_EQ(options.Options, 1793);
    EXPECT_EQ(options.DriverFile, "d.so");
    EXPECT_EQ(wordsOf(options), std::vector<std::string>{"regs"});
}

// An empty command line yields the command connect, while --help yields no command at all, so
// nothing is added for it.
TEST(CommandLine, WithoutCommandsOnlyConnects) {
    EXPECT_EQ(wordsOf(parsed({})), std::vector<std::string>{"connect"});
    EXPECT_TRUE(wordsOf(parsed({"--help"})).empty());
}

// Nothing separates two commands but the next command word: write takes X:0, 1 and 2 and ends at
// read, which takes X:0 and 2 and ends at regs. The neighbours regs and reg also show that a word
// is matched whole.
TEST(CommandLine, ArgumentsRunToTheNextCommandWord) {
    EXPECT_EQ(wordsOf(parsed({"write", "X:0", "1", "2", "read", "X:0", "2", "regs", "reg", "a", "1",
                              "breaks"})),
              (std::vector<std::string>{"write", "read", "regs", "reg", "breaks"}));
}

// Here regs is the value of --command and 2 that of --count, so the next command after break is
// breaks.
TEST(CommandLine, AnOptionValueIsNeverACommand) {
    EXPECT_EQ(wordsOf(parsed({"break", "0x10", "--command", "regs", "--count", "2", "breaks"})),
              (std::vector<std::string>{"break", "breaks"}));
}

// The word after help is its argument even though it names a command; the word after that starts a
// command again.
TEST(CommandLine, HelpsWordIsTheCommandToShow) {
    EXPECT_EQ(wordsOf(parsed({"help", "break", "breaks"})),
              (std::vector<std::string>{"help", "breaks"}));
}

TEST(CommandLine, DashReadsStandardInput) {
    const HostOptions options = parsed({"--port", "2", "-"});
    EXPECT_TRUE(options.FromInput);
    EXPECT_TRUE(options.Commands.empty());
}

// The defaults are 0x700, where erase is 0x100, program 0x200 and verify 0x400. Switches act from
// left to right on the value so far: --no-program gives 0x500, --program brings back 0x700 and
// --no-verify leaves 0x300. Other bits are kept, so 0x701 without erase is 0x601.
TEST(CommandLine, DownloadSwitchesSetAndClearTheirBitsInOrder) {
    struct Case {
        std::vector<std::string> Arguments;
        int32_t Options;
    };
    for (const Case &c : {Case{{"connect"}, 0x700}, Case{{"--no-erase", "connect"}, 0x600},
                          Case{{"--options", "0", "--verify", "connect"}, 0x400},
                          Case{{"--no-program", "--program", "--no-verify", "connect"}, 0x300},
                          Case{{"--options", "0x701", "--no-erase", "connect"}, 0x601}}) {
        EXPECT_EQ(parsed(c.Arguments).Options, c.Options) << c.Arguments[0];
    }
}

// A number or a COM name, in either case, leaves Device empty. A device path is kept as given and
// still gets a port number: ttyS counts from 0, so /dev/ttyS4 is port 5, and the paths without
// such a number get port 1.
TEST(CommandLine, APortIsANumberACOMNameOrADevice) {
    struct Case {
        const char *Given;
        int32_t Port;
        const char *Device;
    };
    for (const Case c :
         {Case{"7", 7, ""}, Case{"COM5", 5, ""}, Case{"com12", 12, ""},
          Case{"/dev/ttyS4", 5, "/dev/ttyS4"}, Case{"/dev/ttyUSB0", 1, "/dev/ttyUSB0"},
          Case{"/dev/serial/by-id/usb-x", 1, "/dev/serial/by-id/usb-x"}}) {
        const HostOptions options = parsed({"--port", c.Given, "connect"});
        EXPECT_EQ(options.Port, c.Port) << c.Given;
        EXPECT_EQ(options.Device, c.Device) << c.Given;
    }
}

// The global options still apply after a command: 0x700 without the verify bit is 0x300. They add
// no command, so the list holds regs alone.
TEST(CommandLine, GlobalOptionsMayFollowTheCommands) {
    const HostOptions options = parsed({"regs", "--no-verify", "--port", "3"});
    EXPECT_EQ(options.Options, 0x300);
    EXPECT_EQ(options.Port, 3);
    ASSERT_EQ(options.Commands.size(), 1u);
    // The value of a command's own option is never taken for a global option.
    EXPECT_EQ(parsed({"break", "0x10", "--command", "--verify"}).Options, 0x700);
}

TEST(CommandLine, OnlyTheProbesRatesAreTaken) {
    EXPECT_EQ(parsed({"--baud", "10473", "connect"}).Baud, 10473);
    HostOptions options;
    std::string error;
    EXPECT_FALSE(CommandLine_Parse({"--baud", "9601"}, &options, &error));
    // rfind with position 0 returns 0 only when the text starts with the prefix, so the rest of
    // the list of rates is left open.
    EXPECT_EQ(error.rfind("baud rate 9601 is not one of the probe's: 300 600 ", 0), 0u) << error;
}

TEST(CommandLine, EchoMarksTheLinesOfStandardInput) {
    const HostOptions options = parsed({"--echo", "-"});
    EXPECT_TRUE(options.Echo);
    EXPECT_TRUE(options.FromInput);
}

struct RefusedCase {
    std::vector<std::string> Arguments;
    const char *Error;
};

// Each row is one refused command line with its reason. The reason is compared whole, so a
// reworded message needs its row changed too.
class CommandLineRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(CommandLineRefuses, WithOneReason) {
    HostOptions options;
    std::string error;
    EXPECT_FALSE(CommandLine_Parse(GetParam().Arguments, &options, &error));
    EXPECT_EQ(error, GetParam().Error);
}

// The range cases sit on the edge of a space. From C:0xFFFF just one byte is left, hence the range
// 1 to 1 in the message. Three bytes from D:0xFE would fill 0xFE and 0xFF and then need 0x100,
// which is past the end.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineRefuses,
    testing::Values(
        RefusedCase{{"--port"}, "missing port"},
        RefusedCase{{"--port", "256"}, "bad port '256' (a COM number, COMn or a device path)"},
        RefusedCase{{"--port", "COM0"}, "bad port 'COM0' (a COM number, COMn or a device path)"},
        RefusedCase{{"--baud", "-1"}, "bad baud rate '-1'"},
        RefusedCase{{"--options", "0x"}, "bad options '0x'"},
        RefusedCase{{"--driver"}, "missing driver file"},
        RefusedCase{{"regs", "--bogus", "2"}, "regs: unknown option '--bogus'"},
        RefusedCase{{"frobnicate"}, "unknown command 'frobnicate'"},
        RefusedCase{{"-", "regs"},
                    "commands come either from standard input (-) or from the command line"},
        RefusedCase{{"read", "X:0", "1", "2"}, "read: takes ADDR [COUNT]"},
        RefusedCase{{"read", "C:0xFFFF", "2"}, "read: bad count '2' (1 to 1 from C:0xFFFF)"},
        RefusedCase{{"write", "D:0xFE", "1", "2", "3"},
                    "write: the bytes run past the end of the space"},
        RefusedCase{{"write", "x:0", "+1"}, "write: bad byte '+1'"},
        RefusedCase{{"break", "C:0x10000"}, "break: bad address 'C:0x10000'"},
        RefusedCase{{"break", "0x10", "--count", "-1"}, "break: bad count '-1' (1 or more)"},
        RefusedCase{{"break", "0x10", "--command"}, "break: --command needs a value"},
        RefusedCase{{"peek", "XDATA", "0"}, "unknown command 'peek'"},
        RefusedCase{{"help", "me"}, "help: no command 'me' (help lists them)"},
        RefusedCase{{"help", "go", "now"}, "help: takes one command at most"}));

struct AddressCase {
    const char *Text;
    char Prefix;
    uint32_t Tagged;
};

class MemoryAddresses : public testing::TestWithParam<AddressCase> {};

TEST_P(MemoryAddresses, CarryTheirSpaceTag) {
    TargetAddress address{};
    std::string error;
    // The test has to stop here on failure, because address.Space is followed as a pointer below.
    ASSERT_TRUE(Argument_MemoryAddress(GetParam().Text, &address, &error)) << error;
    EXPECT_EQ(address.Space->Prefix, GetParam().Prefix);
    EXPECT_EQ(address.Tagged(), GetParam().Tagged);
}

// The tag stands above the 16-bit address: 0xFF for C, 0x01 for X, 0xF0 for D and 0xF3 for I. The
// prefix may be in lower case and the number in decimal, so x:256 is 0x100 in X and becomes
// 0x01000100.
INSTANTIATE_TEST_SUITE_P(Prefixes, MemoryAddresses,
                         testing::Values(AddressCase{"C:0x1234", 'C', 0xFF001234},
                                         AddressCase{"X:0xFFFF", 'X', 0x0100FFFF},
                                         AddressCase{"x:256", 'X', 0x01000100},
                                         AddressCase{"D:0x82", 'D', 0xF0000082},
                                         AddressCase{"I:0xFF", 'I', 0xF30000FF}));

// Without a prefix the address gets the same code tag as with c:, and a prefix of another space is
// refused.
TEST(CodeAddresses, TakeThePrefixOrNone) {
    TargetAddress address{};
    std::string error;
    ASSERT_TRUE(Argument_CodeAddress("0x0100", &address, &error));
    EXPECT_EQ(address.Tagged(), 0xFF000100u);
    ASSERT_TRUE(Argument_CodeAddress("c:0x0100", &address, &error));
    EXPECT_EQ(address.Tagged(), 0xFF000100u);
    EXPECT_FALSE(Argument_CodeAddress("I:0x10", &address, &error));
}

} // namespace
