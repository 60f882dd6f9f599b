/*
 * Builds a Program from its debug records, an optional code image and the folders to search for
 * sources, and answers queries on it. Loading checks the files before it reads any of them, and
 * gives up as a whole on the first failure, so a caller never holds a half-filled Program. Having
 * no image is not a failure: the code bytes then stay empty, which other code tests for.
 */
#include "host/source/program.h"

#include "driver/flash/hex_image.h"
#include "host/debuginfo/cdb_reader.h"
#include "host/plain_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// One byte for each 16-bit address, so any uint16_t is a valid index once the image is loaded.
constexpr size_t CodeSpaceSize = 0x10000;

bool readImage(const std::string &file, std::vector<uint8_t> *code, std::string *error) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HexParseResult parsed{};
    // Filled before the parse, so that addresses the image leaves out keep 0xFF.
    code->assign(CodeSpaceSize, 0xFF);
    if (!in.bad() && HexImage_Parse(text.data(), text.size(), code->data(), code->size(), &parsed))
        return true;
    *error =
        file + " line " + std::to_string(parsed.Line) + ": " + HexImage_ErrorText(parsed.Error);
    return false;
}

// ".hex" is tried first and wins when both exist. An empty result means that there is no image,
// not an error.
std::string imageBeside(const std::filesystem::path &cdb) {
    for (const char *extension : {".hex", ".ihx"}) {
        const std::filesystem::path image = std::filesystem::path(cdb).replace_extension(extension);
        if (std::filesystem::exists(image))
            return image.string();
    }
    return {};
}

} // namespace

// The reader captures this Program by pointer: it must not be used after the Program is destroyed
// or moved. The empty test keeps a Program without an image from being indexed.
mcs51isa::CodeReader Program::CodeReader() const {
    return [this](uint16_t address) -> uint8_t { return Code.empty() ? 0xFF : Code[address]; };
}

std::unique_ptr<Program> Program_Load(const std::string &cdbFile, const std::string &hexFile,
                                      const std::vector<std::string> &sourceDirs,
                                      std::string *error) {
    // An image named by the caller replaces the search beside the records; the two are not
    // combined.
    const std::string image = hexFile.empty() ? imageBeside(cdbFile) : hexFile;
    const std::string mapFile = std::filesystem::path(cdbFile).replace_extension(".map").string();
    for (const std::string &file : {cdbFile, mapFile, image})
        if (!PlainFile_Check(file, error))
            return nullptr;
    std::optional<debuginfo::DebugInfo> info = debuginfo::Cdb_ReadProgram(cdbFile, error);
    if (!info)
        return nullptr;
    auto program = std::make_unique<Program>();
    program->Info = std::move(*info);
    program->HexFile = image;
    // An image that is there but cannot be parsed fails the whole load, even though the records
    // were read.
    if (!program->HexFile.empty() && !readImage(program->HexFile, &program->Code, error))
        return nullptr;
    // A bare "fw.cdb" has no parent path, so the current folder is stored as ".". The caller's
    // folders follow, which makes them second choice when a source is looked up.
    const std::filesystem::path folder = std::filesystem::path(cdbFile).parent_path();
    program->SourceDirs.push_back(folder.empty() ? "." : folder.string());
    program->SourceDirs.insert(program->SourceDirs.end(), sourceDirs.begin(), sourceDirs.end());
    return program;
}

std::vector<std::string> Program_Names(const Program &program) {
    // The set both sorts the names and merges duplicates, such as a name that occurs as a function
    // and as a symbol.
    std::set<std::string> names;
    for (const debuginfo::Function &function : program.Info.Functions)
        names.insert(function.Name);
    for (const debuginfo::LineRecord &line : program.Info.Lines)
        names.insert(line.File);
    for (const debuginfo::Symbol &symbol : program.Info.Symbols)
        names.insert(symbol.Name);
    return {names.begin(), names.end()};
}

std::optional<std::string> Program_SourceLine(const Program &program, const std::string &file,
                                              int line) {
    // The first folder where the file opens decides. If that copy is shorter than the line asked
    // for, the result is empty and later folders are not tried, so lines of different copies are
    // not mixed.
    for (const std::string &folder : program.SourceDirs) {
        std::ifstream in(std::filesystem::path(folder) / file);
        if (!in)
            continue;
        std::string text;
        for (int number = 1; std::getline(in, text); ++number)
            if (number == line)
                return text;
        return std::nullopt;
    }
    return std::nullopt;
}
