#include "firmware.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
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
        return 0;
    }
    return found->second;
}

std::map<std::string, uint32_t> Firmware_ReadMap(const std::string &mapFile) {
    static const std::regex line(R"(^(?:[A-Z]:)?\s+([0-9A-F]{8})\s+_(\w+)\s)");
    std::map<std::string, uint32_t> symbols;
    std::ifstream in(mapFile);
    std::string text;
    while (std::getline(in, text)) {
        std::smatch match;
        if (std::regex_search(text, match, line))
            symbols.emplace(match[2], static_cast<uint32_t>(std::stoul(match[1], nullptr, 16)));
    }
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
    const std::string command =
        "cd '" + out.string() + "' && sdcc -mmcs51 '" + source + "' >build.log 2>&1";
    const int status = std::system(command.c_str());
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
