/*
 * Turns the command line into an Options value, or into a request for help or an error text. Small
 * parsers check the form of one value each, and the main loop stores the results while the tests
 * after it reject combinations that do not fit together. Options are handed over after the last
 * test has passed, so a caller that finds them present need not repeat these checks. File and link
 * paths are taken as text here and opened elsewhere.
 */
#include "qbsim/options.h"

#include <charconv>
#include <limits>
#include <utility>

namespace qbsim {

namespace {

// Accepts the text as a whole or not at all. A leading zero does not mean octal, so "010" is ten.
// A bare "0x" is too short for the prefix rule, is read as decimal and fails at the x.
std::optional<uint64_t> parseNumber(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end test refuses trailing text such as "12k", and the error test covers values beyond 64
    // bits. Signs and spaces fail too, since from_chars takes neither for an unsigned number.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Follows the same whole-text rule as parseNumber, for decimal fractions. Both ends count as
// valid: 0 and 1 are accepted, 1.5 is not.
std::optional<double> parseRate(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > 1)
        return std::nullopt;
    return value;
}

// Reads SPACE:START:LENGTH, such as "xram:0x100:32", and returns a range that lies wholly inside
// its space.
std::optional<DumpRange> parseDump(std::string_view text) {
    const auto first = text.find(':');
    // A missing first colon is passed on as npos, so the single test below covers both colons.
    const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = text.substr(0, first);
    const auto start = parseNumber(text.substr(first + 1, second - first - 1));
    const auto length = parseNumber(text.substr(second + 1));
    if (!start || !length || *length == 0)
        return std::nullopt;
    // The casts may cut off high bits, but the bounds test below uses the full 64-bit numbers, so
    // a range that was cut is refused there.
    DumpRange range{MemorySpace::Iram, static_cast<uint32_t>(*start),
                    static_cast<uint32_t>(*length)};
    // The space covers low up to but not including end. These values fit iram; the other spaces
    // adjust them.
    uint64_t low = 0, end = 0x100;
    if (name == "iram") {
        range.space = MemorySpace::Iram;
    } else if (name == "sfr") {
        range.space = MemorySpace::Sfr;
        // Special function registers start at 0x80; lower direct addresses are internal RAM.
        low = 0x80;
    } else if (name == "xram") {
        range.space = MemorySpace::Xram;
        end = 0x10000;
    } else {
        return std::nullopt;
    }
    // The length is compared with the room left instead of adding it to the start, since that sum
    // could overflow. For iram:0xF0:0x10 the room is 0x100 - 0xF0 = 0x10, so it just fits, and a
    // length of 0x11 is refused. Testing the start first keeps the subtraction from wrapping below
    // zero.
    if (*start < low || *start > end || *length > end - *start)
        return std::nullopt;
    return range;
}

// Reads OPERATION:COUNT, so "write:3" gives the write operation and 3. Names must match exactly,
// in lower case.
std::optional<std::pair<probe::FlashOperation, uint64_t>> parseMute(std::string_view text) {
    static constexpr std::pair<std::string_view, probe::FlashOperation> names[] = {
        {"stop", probe::FlashOperation::Stop}, {"erase", probe::FlashOperation::Erase},
        {"page", probe::FlashOperation::Page}, {"write", probe::FlashOperation::Write},
        {"done", probe::FlashOperation::Done}, {"read", probe::FlashOperation::Read}};
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto from = parseNumber(text.substr(colon + 1));
    // Requests are counted from 1, so 0 names none of them.
    if (!from || *from == 0)
        return std::nullopt;
    for (const auto &[name, operation] : names)
        if (text.substr(0, colon) == name)
            return std::pair(operation, *from);
    return std::nullopt;
}

} // namespace

// The defaults quoted in this text are typed in, not taken from Options. A changed default, limit
// or option name has to be changed here by hand.
std::string usageText() {
    return "usage: qbsim [options]          serve the probe on a new pseudo-terminal\n"
           "       qbsim --batch --hex FILE [--max N] [--dump SPACE:START:LENGTH]...\n"
           "                   [--uart stdio]\n"
           "\n"
           "Serving:\n"
           "  --link PATH         also make PATH a symbolic link to the pseudo-terminal\n"
           "  --device PATH       serve this serial device instead of a pseudo-terminal\n"
           "  --hex FILE          load an Intel HEX file into the flash\n"
           "  --baud N            pass bytes no faster than N baud (10 bits a byte)\n"
           "  --clock HZ          crystal of the target, 12 clocks a machine cycle\n"
           "                      (default 12000000; 0 runs it as fast as possible)\n"
           "  --start STATE       state at power-up: run (default), halted or reset\n"
           "  --trace             print every frame, both ways, on standard error\n"
           "  --pacing-report     on exit, print how late paced bytes crossed the line\n"
           "  --flash-out FILE    write the 8 KB flash to FILE when serving ends\n"
           "  --timeline FILE     write each halt (with its PC), run and reset to FILE\n"
           "  --uart PATH         the target's serial port on a second pseudo-terminal,\n"
           "                      PATH a symbolic link to it; 'stdio' uses standard input\n"
           "                      and output (also with --batch)\n"
           "Faults:\n"
           "  --seed N            seed of the fault choices (default 1)\n"
           "  --drop P            chance per reply that a byte goes missing\n"
           "  --corrupt P         chance per reply that a byte is changed\n"
           "  --delay P           chance per reply that it is held back\n"
           "  --delay-ms MS       how long a held-back reply waits (default 600)\n"
           "  --silent-after N    answer N frames, then nothing more\n"
           "  --other-chip        report another chip in the chip status\n"
           "  --bad-bp-readback   read breakpoint addresses back wrong\n"
           "  --mute OP:N         ignore flash operation OP from its Nth request on; OP is\n"
           "                      stop, erase, page, write, done or read\n"
           "  --flash-differs A   code reads answer the byte at address A inverted\n"
           "Batch:\n"
           "  --batch             run the program until it jumps to itself, then report\n"
           "  --max N             stop after N instructions (default 100000000)\n"
           "  --dump S:START:LEN  print a memory range; S is iram, sfr or xram\n"
           "Numbers may be written in hex with a 0x prefix.\n";
}

// The result carries one of three outcomes: help set, an error text, or options. Arguments are
// read left to right and the first bad one ends the parse. Repeating an option that holds a single
// value keeps the last one.
ParsedCommandLine parseCommandLine(const std::vector<std::string_view> &arguments) {
    ParsedCommandLine result;
    // Filled apart from the result, so a failure midway returns no half-filled options; main takes
    // their absence as the sign of an error.
    Options options;
    const auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        // Moves the loop index on to the argument it returns, so it must be called once per
        // option. What follows is taken as the value even if it looks like an option: "--link
        // --trace" names a link called "--trace".
        const auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        // Missing, malformed and too large values all come back empty, so the callers need one
        // test. The limit is inclusive.
        const auto number = [&](uint64_t max) -> std::optional<uint64_t> {
            const auto text = value();
            if (!text)
                return std::nullopt;
            const auto parsed = parseNumber(*text);
            if (!parsed || *parsed > max)
                return std::nullopt;
            return parsed;
        };
        const auto rate = [&]() -> std::optional<double> {
            const auto text = value();
            return text ? parseRate(*text) : std::nullopt;
        };
        const std::string bad = "bad or missing value for " + std::string(option);
        // As a limit, this refuses nothing that parseNumber accepts.
        const uint64_t anyNumber = std::numeric_limits<uint64_t>::max();

        // Help ends the parse at once, so mistakes after it go unreported, while one before it has
        // already failed.
        if (option == "--help" || option == "-h") {
            result.help = true;
            return result;
        } else if (option == "--link" || option == "--device" || option == "--hex" ||
                   option == "--flash-out" || option == "--timeline" || option == "--uart") {
            const auto text = value();
            // An empty string in these fields stands for an option that was not given, so an empty
            // value must not be stored.
            if (!text || text->empty())
                return fail(bad);
            // The last branch is the HEX file. A new option added to the condition above needs its
            // own branch here, or its value would land in hexFile.
            std::string &target = option == "--link"        ? options.linkPath
                                  : option == "--device"    ? options.devicePath
                                  : option == "--flash-out" ? options.flashOutFile
                                  : option == "--timeline"  ? options.timelineFile
                                  : option == "--uart"      ? options.uart
                                                            : options.hexFile;
            target = std::string(*text);
        } else if (option == "--baud") {
            // The limit is what an unsigned can hold, so the cast below loses nothing.
            const auto baud = number(std::numeric_limits<unsigned>::max());
            if (!baud || *baud == 0)
                return fail(bad);
            options.baud = static_cast<unsigned>(*baud);
        } else if (option == "--clock") {
            const auto clock = number(anyNumber);
            // A machine cycle takes 12 clocks, so 11 Hz would not complete even one cycle a
            // second. Zero is let through as the request to run unpaced.
            if (!clock || (*clock != 0 && *clock < 12))
                return fail(bad + " (0, or at least 12 Hz)");
            options.clockHz = *clock;
        } else if (option == "--start") {
            const auto state = value();
            // An empty optional equals none of these words, so a missing value ends in the same
            // error as an unknown one.
            if (state == "run")
                options.probe.start = probe::RunState::Running;
            else if (state == "halted")
                options.probe.start = probe::RunState::Halted;
            else if (state == "reset")
                options.probe.start = probe::RunState::Reset;
            else
                return fail(bad);
        } else if (option == "--trace") {
            options.trace = true;
        } else if (option == "--pacing-report") {
            options.pacingReport = true;
        } else if (option == "--seed") {
            const auto seed = number(std::numeric_limits<uint32_t>::max());
            if (!seed)
                return fail(bad);
            options.probe.faults.seed = static_cast<uint32_t>(*seed);
        } else if (option == "--drop" || option == "--corrupt" || option == "--delay") {
            const auto chance = rate();
            if (!chance)
                return fail(bad + " (a chance from 0 to 1)");
            double &target = option == "--drop"      ? options.probe.faults.dropRate
                             : option == "--corrupt" ? options.probe.faults.corruptRate
                                                     : options.probe.faults.delayRate;
            target = *chance;
        } else if (option == "--delay-ms") {
            // Holding back a reply is limited to one minute.
            const auto ms = number(60'000);
            if (!ms)
                return fail(bad);
            options.probe.faults.delayMs = static_cast<unsigned>(*ms);
        } else if (option == "--silent-after") {
            const auto frames = number(anyNumber);
            if (!frames)
                return fail(bad);
            options.probe.faults.silentAfter = *frames;
        } else if (option == "--other-chip") {
            options.probe.otherChip = true;
        } else if (option == "--bad-bp-readback") {
            options.probe.misreportBreakpoints = true;
        } else if (option == "--mute") {
            const auto text = value();
            const auto mute = text ? parseMute(*text) : std::nullopt;
            if (!mute)
                return fail(bad + " (stop, erase, page, write, done or read, a colon and a count "
                                  "from 1)");
            // The operation's enum value is the index, so several --mute options for different
            // operations add up, and a second one for the same operation replaces the first.
            options.probe.faults.muteFrom[static_cast<std::size_t>(mute->first)] = mute->second;
        } else if (option == "--flash-differs") {
            // The limit matches the 16-bit code address, so the cast keeps the whole value.
            const auto address = number(0xFFFF);
            if (!address)
                return fail(bad);
            options.probe.faults.flashDiffersAt = static_cast<uint16_t>(*address);
        } else if (option == "--batch") {
            options.batch = true;
        } else if (option == "--max") {
            const auto max = number(anyNumber);
            if (!max || *max == 0)
                return fail(bad);
            options.maxInstructions = *max;
        } else if (option == "--dump") {
            const auto text = value();
            const auto range = text ? parseDump(*text) : std::nullopt;
            if (!range)
                return fail(bad + " (iram:START:LENGTH, sfr:START:LENGTH or xram:START:LENGTH "
                                  "inside the space)");
            // Ranges are collected, not replaced, and the report prints them in the order given.
            options.dumps.push_back(*range);
        } else {
            return fail("unknown option " + std::string(option));
        }
    }
    // Combinations are tested after the loop, when all options are known, so their order on the
    // command line makes no difference.
    if (!options.linkPath.empty() && !options.devicePath.empty())
        return fail("--link and --device exclude each other");
    if (options.batch && options.hexFile.empty())
        return fail("--batch needs --hex");
    if (options.batch && (!options.linkPath.empty() || !options.devicePath.empty()))
        return fail("--batch serves no line: drop --link and --device");
    // A batch run has just the standard streams to offer, so a path is refused instead of being
    // ignored.
    if (options.batch && !options.uart.empty() && options.uart != kUartStdio)
        return fail("--batch has no pseudo-terminal for the serial port: use --uart stdio");
    // Both options create a symbolic link when serving. With one path, the second link would
    // replace the first, and clients of the probe would reach the serial port.
    if (!options.uart.empty() && options.uart == options.linkPath)
        return fail("--uart and --link need two paths");
    if (options.batch && !options.flashOutFile.empty())
        return fail("--flash-out belongs to serving: drop --batch");
    // Memory ranges are printed in the batch report, which serving does not produce.
    if (!options.batch && (!options.dumps.empty()))
        return fail("--dump belongs to --batch");
    result.options = std::move(options);
    return result;
}

} // namespace qbsim
