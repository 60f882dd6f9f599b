/*
 * Compiles 8051 test programs and looks up the addresses of their symbols. Firmware_Build gives a
 * program its own folder below one static BuildFolder, runs sdcc there and fills a cached Firmware
 * from the results. The returned references survive later builds, because inserting into a
 * std::map does not move its elements.
 */
#include "firmware.h"

#include "host/debuginfo/map_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

struct BuildFolder {
    std::filesystem::path Path;
    BuildFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qb-fw-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            Path = pattern;
    }
    ~BuildFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

} // namespace

uint32_t Firmware::Address(const std::string &name) const {
    const auto found = Symbols.find(name);
    if (found == Symbols.end()) {
        ADD_FAILURE() << "no symbol " << name << " in " << MapFile;
        // Zero can also be a real address; the recorded failure is what marks the symbol as
        // missing.
        return 0;
    }
    return found->second;
}

std::map<std::string, uint32_t> Firmware_ReadMap(const std::string &mapFile) {
    std::ifstream in(mapFile);
    // C names: the assembler's without their leading underscore.
    std::map<std::string, uint32_t> symbols;
    // "_tick" is stored as "tick"; names without the underscore and a lone "_" are skipped.
    // emplace keeps the first address when a name repeats.
    for (const auto &[name, address] : debuginfo::Map_ReadSymbols(in))
        if (name.size() > 1 && name[0] == '_')
            symbols.emplace(name.substr(1), address);
    return symbols;
}

const Firmware &Firmware_Build(const std::string &name) {
    static BuildFolder folder;
    static std::map<std::string, Firmware> built;
    if (const auto found = built.find(name); found != built.end())
        return found->second;
    const std::string source = std::string(QB_FIRMWARE_DIR) + "/" + name + ".c";
    const std::filesystem::path out = folder.Path / name;
    std::filesystem::create_directories(out);
    // Without -o, sdcc writes its output into the current directory, hence the cd.
    const std::string command =
        "cd '" + out.string() + "' && sdcc -mmcs51 '" + source + "' >build.log 2>&1";
    const int status = std::system(command.c_str());
    // Entered before the status is checked, so a failed build is remembered too, with its fields
    // empty.
    Firmware &firmware = built[name];
    if (status != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream log(out / "build.log");
        ADD_FAILURE() << "sdcc could not build " << source << " (is sdcc installed?)\n"
                      << log.rdbuf();
        return firmware;
    }
    firmware.HexFile = (out / (name + ".ihx")).string();
    firmware.MapFile = (out / (name + ".map")).string();
    firmware.Symbols = Firmware_ReadMap(firmware.MapFile);
    return firmware;
}
