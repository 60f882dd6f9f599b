// The disassembler against s51's: both decode the same code, and for every instruction s51
// lists, the test compares the mnemonic, the length and every operand (registers by name;
// addresses, data, bit addresses and jump targets by value). The texts themselves differ
// on purpose (s51 writes upper case and annotates SFR addresses), so they are not compared.
#include "firmware.h"
#include "hex_records.h"
#include "mcs51isa/instruction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/wait.h>

using namespace mcs51isa;

namespace {

struct Folder {
    std::filesystem::path Path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qb-s51-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            Path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

struct CodeImage {
    std::vector<uint8_t> Bytes = std::vector<uint8_t>(0x10000, 0xFF);
    uint16_t End = 0; // one past the highest loaded address
};

CodeImage readHex(const std::string &hexFile) {
    CodeImage image;
    std::ifstream in(hexFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 11 || line[0] != ':' || line.substr(7, 2) != "00")
            continue;
        const unsigned count = std::stoul(line.substr(1, 2), nullptr, 16);
        const unsigned address = std::stoul(line.substr(3, 4), nullptr, 16);
        for (unsigned i = 0; i < count; ++i)
            image.Bytes[(address + i) & 0xFFFF] =
                static_cast<uint8_t>(std::stoul(line.substr(9 + 2 * i, 2), nullptr, 16));
        image.End = std::max<uint16_t>(image.End, static_cast<uint16_t>(address + count));
    }
    return image;
}

struct Listed {
    uint16_t Address;
    int Length;
    std::string Mnemonic;
    std::vector<std::string> Operands;
};

// s51 prints a bit of an SFR as "0xd50xd0 <PSW>.5": the bit address, then the register.
std::string normalisedS51Operand(std::string text) {
    static const std::regex annotation(R"(\s*<[^>]*>)");
    static const std::regex registerOfBit(R"((0x[0-9a-f]+)0x[0-9a-f]+\.[0-7])");
    static const std::regex number("0x([0-9a-f]+)");
    text = std::regex_replace(text, annotation, "");
    text = std::regex_replace(text, registerOfBit, "$1");
    std::string out;
    std::smatch match;
    while (std::regex_search(text, match, number)) {
        out += match.prefix().str() + std::to_string(std::stoul(match[1], nullptr, 16));
        text = match.suffix();
    }
    return out + text;
}

// The operand as s51 writes it once normalised: registers in upper case, numbers in decimal.
std::string s51Form(const Operand &operand) {
    const std::string value = std::to_string(operand.Value);
    switch (operand.Kind) {
    case OperandKind::A:
        return "A";
    case OperandKind::Rn:
        return "R" + value;
    case OperandKind::AtRi:
        return "@R" + value;
    case OperandKind::Immediate:
    case OperandKind::Immediate16:
        return "#" + value;
    case OperandKind::NotBit:
        return "/" + value;
    case OperandKind::C:
        return "C";
    case OperandKind::Dptr:
        return "DPTR";
    case OperandKind::AtAPlusDptr:
        return "@A+DPTR";
    case OperandKind::AtAPlusPc:
        return "@A+PC";
    case OperandKind::AB:
        return "AB";
    case OperandKind::AtDptr:
        return "@DPTR";
    default:
        return value;
    }
}

// Runs s51 on the HEX file with one `dc` command per range and reads its listing.
std::vector<Listed> s51Listing(const std::string &hexFile,
                               const std::vector<std::pair<uint16_t, uint16_t>> &ranges) {
    Folder folder;
    const auto script = folder.Path / "commands";
    const auto output = folder.Path / "listing";
    {
        std::ofstream commands(script);
        commands << "file \"" << hexFile << "\"\n";
        for (const auto &[first, last] : ranges)
            commands << "dc " << first << " " << last << "\n";
        commands << "quit\n";
    }
    const std::string command =
        "s51 -t 8051 -b -C '" + script.string() + "' </dev/null >'" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream text(output);
    if (status != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "s51 failed (is sdcc-ucsim installed?)\n" << text.rdbuf();
        return {};
    }
    static const std::regex line(R"(^0x([0-9a-f]{4}) +\?? +((?:[0-9a-f]{2} )+) *(\S+) *(.*?)\s*$)");
    std::vector<Listed> listing;
    std::string row;
    while (std::getline(text, row)) {
        std::smatch match;
        if (!std::regex_match(row, match, line))
            continue;
        Listed listed{static_cast<uint16_t>(std::stoul(match[1], nullptr, 16)),
                      static_cast<int>(match[2].length() / 3),
                      match[3],
                      {}};
        for (auto &c : listed.Mnemonic)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::stringstream operands(match[4]);
        std::string operand;
        while (std::getline(operands, operand, ','))
            listed.Operands.push_back(normalisedS51Operand(operand));
        listing.push_back(listed);
    }
    return listing;
}

void expectSameAsS51(const CodeImage &image, const std::vector<Listed> &listing) {
    ASSERT_FALSE(listing.empty());
    for (const Listed &listed : listing) {
        SCOPED_TRACE("at 0x" + std::to_string(listed.Address));
        const Instruction in =
            Isa_Decode(listed.Address, [&](uint16_t address) { return image.Bytes[address]; });
        const std::string mnemonic = listed.Mnemonic == "-" ? "reserved" : listed.Mnemonic;
        EXPECT_EQ(in.Info().Mnemonic, mnemonic);
        EXPECT_EQ(in.Length, listed.Length);
        std::vector<std::string> operands;
        for (int i = 0; i < in.OperandCount; ++i)
            operands.push_back(s51Form(in.Operands[i]));
        EXPECT_EQ(operands, listed.Operands);
    }
}

// Every opcode on a four-byte slot of its own, its operand bytes chosen so that the
// relative and page-relative targets, the bit addresses and the data are all distinct.
TEST(S51Comparison, EveryOpcode) {
    Folder folder;
    std::vector<uint8_t> bytes;
    for (int opcode = 0; opcode < 256; ++opcode)
        bytes.insert(bytes.end(), {static_cast<uint8_t>(opcode), 0xD5, 0x2B, 0x00});
    const std::string hexFile = (folder.Path / "every_opcode.ihx").string();
    std::ofstream(hexFile) << hexFileOf(bytes, "\n");
    std::vector<std::pair<uint16_t, uint16_t>> slots;
    for (uint16_t at = 0; at < bytes.size(); at += 4)
        slots.emplace_back(at, at);
    const std::vector<Listed> listing = s51Listing(hexFile, slots);
    EXPECT_EQ(listing.size(), 256u);
    expectSameAsS51(readHex(hexFile), listing);
}

class S51Program : public testing::TestWithParam<const char *> {};

// The whole of a program's code, decoded from address 0 on by both.
TEST_P(S51Program, WholeProgram) {
    const Firmware &firmware = Firmware_Build(GetParam());
    ASSERT_FALSE(firmware.HexFile.empty());
    const CodeImage image = readHex(firmware.HexFile);
    expectSameAsS51(image, s51Listing(firmware.HexFile, {{0, image.End - 1}}));
}

INSTANTIATE_TEST_SUITE_P(Firmware, S51Program,
                         testing::Values("counter", "registers", "arithmetic"));

} // namespace
