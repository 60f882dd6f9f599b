// flash, verify and erase: the target's flash from a HEX file, as the IDE drives a download:
// connect, the erase request, the program request, the end of the session.
#include "host/commands/commands.h"
#include "host/file_arguments.h"
#include "host/hex_check.h"
#include "host/output.h"
#include "host/progress_bar.h"
#include "host/result_fields.h"
#include "host/session.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char HexSuffix[] = ".hex";
constexpr int32_t OptErase = 0x100;
constexpr int32_t OptProgram = 0x200;
constexpr int32_t OptVerify = 0x400;
constexpr int UseSessionOptions = -1;

bool endsWith(const std::string &text, const std::string &suffix) {
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The driver reads BASE.hex and writes the raw image to BASE.bin beside it. A file named
// otherwise (SDCC's .ihx, upper case) is copied into a private folder of its own, which goes
// when the download ends, so that nothing is left beside the user's file.
class DriverImage {
  public:
    explicit DriverImage(const std::string &file) : file_(file) {
        if (endsWith(file, HexSuffix)) {
            base_ = file.substr(0, file.size() - (sizeof HexSuffix - 1));
            return;
        }
        std::error_code error;
        const fs::path root = fs::temp_directory_path(error);
        for (int attempt = 0; !error && attempt < 100 && folder_.empty(); ++attempt) {
            std::string name = "qbhost-";
            name += std::to_string(fs::hash_value(fs::path(file)));
            name += "-";
            name += std::to_string(attempt);
            const fs::path candidate = root / name;
            if (fs::create_directory(candidate, error))
                folder_ = candidate;
        }
        if (folder_.empty())
            return;
        fs::permissions(folder_, fs::perms::owner_all, error);
        base_ = (folder_ / fs::path(file).stem()).string();
        if (!fs::copy_file(file, base_ + HexSuffix, error))
            base_.clear();
    }
    ~DriverImage() {
        std::error_code error;
        if (!folder_.empty())
            fs::remove_all(folder_, error);
    }
    DriverImage(const DriverImage &) = delete;
    DriverImage &operator=(const DriverImage &) = delete;

    // Empty when the copy could not be made.
    const std::string &Base() const { return base_; }
    // The raw image the driver wrote, copied beside the user's file when it was written in
    // the private folder; false when that copy failed.
    bool KeepBinBeside() const {
        if (folder_.empty())
            return true;
        std::error_code error;
        fs::copy_file(base_ + ".bin", fs::path(file_).replace_extension(".bin"),
                      fs::copy_options::overwrite_existing, error);
        return !error;
    }

  private:
    std::string file_;
    std::string base_;
    fs::path folder_;
};

// The image the driver wrote is what it programmed and verified.
void reportDownload(const std::string &binFile, int32_t options) {
    Result_Set("erased", (options & OptErase) != 0);
    std::error_code error;
    const uintmax_t size = fs::file_size(binFile, error);
    if (error)
        return;
    if (options & OptProgram)
        Result_Set("bytesProgrammed", static_cast<int64_t>(size));
    if (options & OptVerify)
        Result_Set("bytesVerified", static_cast<int64_t>(size));
}

bool download(Session &session, const char *word, const std::string &file, int32_t options) {
    if (options != UseSessionOptions && !session.ConnectWithOptions(options))
        return false;
    const DriverImage image(file);
    if (image.Base().empty()) {
        Output_Error("%s: cannot copy %s to a temporary folder", word, file.c_str());
        return false;
    }
    if (!session.Host().SetImageBase(image.Base())) {
        Output_Error("%s: the file name is too long", word);
        return false;
    }
    ProgressBar_SetImageFile(image.Base() + ".bin");
    const DriverEntryPoints &driver = session.Driver();
    const uint32_t erased = driver.AG_Init(AgInit_FlashErase, nullptr);
    const uint32_t programmed = erased == 0 ? driver.AG_Init(AgInit_FlashDownload, nullptr) : 1;
    session.End();
    if (erased != 0 || programmed != 0) {
        Output_Error("%s: the download of %s failed", word, file.c_str());
        return false;
    }
    if (session.Options().KeepBin && !image.KeepBinBeside()) {
        Output_Error("%s: cannot keep the raw image beside %s", word, file.c_str());
        return false;
    }
    reportDownload(image.Base() + ".bin",
                   options == UseSessionOptions ? session.Options().Options : options);
    return true;
}

// The records of what is now on the chip, for the commands that follow: FILE.cdb beside it.
bool loadSymbolsBeside(Session &session, const std::string &file) {
    const std::string cdb = fs::path(file).replace_extension(".cdb").string();
    return !fs::exists(cdb) || session.LoadSymbols(cdb, file);
}

// One HEX file, read and checked before the session reaches the probe: the erase comes
// first.
bool takeHexFile(const CommandArguments &arguments, std::string *file, std::string *error) {
    if (arguments.Values.size() != 1) {
        *error = "takes one HEX file";
        return false;
    }
    *file = FileArgument_Path(arguments.Values[0]);
    return HexCheck_File(*file, error);
}

} // namespace

CommandAction Flash_PrepareDownload(const CommandArguments &arguments, std::string *error) {
    std::string file;
    if (!takeHexFile(arguments, &file, error))
        return {};
    return [file](Session &session) {
        return download(session, "flash", file, UseSessionOptions) &&
               loadSymbolsBeside(session, file);
    };
}

CommandAction Flash_PrepareVerify(const CommandArguments &arguments, std::string *error) {
    std::string file;
    if (!takeHexFile(arguments, &file, error))
        return {};
    return [file](Session &session) { return download(session, "verify", file, OptVerify); };
}

CommandAction Flash_PrepareErase(const CommandArguments &arguments, std::string *error) {
    if (!arguments.Values.empty()) {
        *error = "takes no arguments";
        return {};
    }
    return [](Session &session) {
        if (!session.ConnectWithOptions(OptErase))
            return false;
        const bool erased = session.Driver().AG_Init(AgInit_FlashErase, nullptr) == 0;
        session.End();
        if (!erased)
            Output_Error("erase: the erase failed");
        Result_Set("erased", erased);
        return erased;
    };
}
