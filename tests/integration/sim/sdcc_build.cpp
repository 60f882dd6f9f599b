/*
 * Builds test programs with SDCC and hands out temporary directories. compileProgram writes into
 * one static ScratchDir and remembers successful builds by name, so later callers in the process
 * share the HEX file.
 */
#include "sdcc_build.h"

#include "child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qbsim-test-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        path_ = pattern;
}

ScratchDir::~ScratchDir() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

std::string compileProgram(const std::string &name) {
    static ScratchDir builds;
    static std::map<std::string, std::string> built;
    if (const auto found = built.find(name); found != built.end())
        return found->second;

    const std::string source = std::string(QBSIM_PROGRAMS_DIR) + "/" + name + ".c";
    const std::string hex = builds.path() + "/" + name + ".ihx";
    const Finished sdcc =
        runToEnd({"sdcc", "-mmcs51", "-o", hex, source}, "", std::chrono::seconds(60));
    if (sdcc.exitCode != 0) {
        ADD_FAILURE() << "sdcc could not build " << source << " (is sdcc installed?)\n"
                      << sdcc.out << sdcc.err;
        // A failed build is not remembered: the next test asking for this program runs sdcc again
        // and records its own failure.
        return {};
    }
    built[name] = hex;
    return hex;
}
