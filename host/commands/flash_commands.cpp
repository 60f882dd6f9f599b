// flash: erase, program and verify the target's flash from a HEX file, as the IDE drives a
// download: connect, the erase request, the program request, the end of the session.
#include "host/commands/commands.h"
#include "host/hex_check.h"
#include "host/progress_bar.h"
#include "host/session.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr char HexSuffix[] = ".hex";

bool endsWith(const std::string &text, const std::string &suffix) {
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

CommandAction Flash_PrepareDownload(const CommandArguments &arguments, std::string *error) {
    if (arguments.Values.size() != 1) {
        *error = "takes one HEX file";
        return {};
    }
    const std::string file = arguments.Values[0];
    // The driver reads BASE.hex and writes the raw image to BASE.bin beside it.
    if (!endsWith(file, HexSuffix)) {
        *error = "'" + file + "' must end in .hex: the driver reads BASE.hex and writes BASE.bin";
        return {};
    }
    // Checked before the session reaches the probe: the erase comes first.
    if (!HexCheck_File(file, error))
        return {};
    const std::string base = file.substr(0, file.size() - (sizeof HexSuffix - 1));
    return [base](Session &session) {
        if (!session.Host().SetImageBase(base)) {
            std::fprintf(stderr, "qbhost: flash: the file name is too long\n");
            return false;
        }
        ProgressBar_SetImageFile(base + ".bin");
        const DriverEntryPoints &driver = session.Driver();
        const uint32_t erased = driver.AG_Init(AgInit_FlashErase, nullptr);
        const uint32_t programmed = erased == 0 ? driver.AG_Init(AgInit_FlashDownload, nullptr) : 1;
        session.End();
        if (erased != 0 || programmed != 0) {
            std::fprintf(stderr, "qbhost: flash: the download of %s%s failed\n", base.c_str(),
                         HexSuffix);
            return false;
        }
        // The records of what is now on the chip, for the commands that follow.
        const std::string cdb = base + ".cdb";
        return !std::filesystem::exists(cdb) || session.LoadSymbols(cdb, base + HexSuffix);
    };
}
