/*
 * Loads a HEX file into the flash image and writes the decoded bytes to a raw file beside it.
 * LoadHexImage checks the name, opens both files, reads the whole text into memory, lets
 * HexImage_Parse decode it and then saves the result. The image's Size is 0 from the start until
 * the raw file has been closed successfully, so a failed load cannot pass for a loaded one.
 */
#include "driver/flash/hex_file.h"

#include "driver/flash/flash_alert.h"
#include "driver/flash/hex_image.h"
#include "driver/host_output.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char FormatErrorBox[] = "HEX Format Error !!";

// The result is false in every case, so a caller can report and leave in one return statement. The
// box repeats the printed detail unless a text of its own is given.
bool refuse(const std::string &detail, const char *box = nullptr) {
    Host_Print("*** Error: %s\n", detail.c_str());
    Flash_Alert(box ? box : detail.c_str());
    return false;
}

// Owns one stdio handle and closes it on every way out. Copying is disabled because two owners
// would close the same handle twice.
class File {
  public:
    File(const std::string &path, const char *mode) : file_(std::fopen(path.c_str(), mode)) {}
    ~File() {
        if (file_)
            std::fclose(file_);
    }
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    std::FILE *get() const { return file_; }
    // Closes now, answering whether everything written reached the file.
    bool Close() {
        // Buffered bytes may reach the disk only here, so a full disk can show up as a failed
        // close. The handle is then cleared to keep the destructor from closing it again.
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return closed;
    }

  private:
    std::FILE *file_;
};

// Length of the open file, or -1 when it cannot be told.
long lengthOf(std::FILE *file) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long length = std::ftell(file);
    std::rewind(file);
    return length;
}

} // namespace

bool LoadHexImage(const char *baseName, FlashImage &image) {
    image.Size = 0;
    if (!baseName || baseName[0] == '\0')
        return refuse("No HEX file to load: the host has not named its target yet.");
    // The scan covers 1025 bytes: a name of exactly 1024 characters passes, with its terminator in
    // the last place.
    if (!std::memchr(baseName, '\0', HexFile_MaxBaseName + 1))
        return refuse("The target's file name is too long to load.");
    const std::string hexPath = std::string(baseName) + ".hex";
    const std::string binPath = std::string(baseName) + ".bin";

    File hex(hexPath, "rb");
    if (!hex.get())
        return refuse("Cannot open the HEX file " + hexPath);
    // Opened after the HEX file, so that a missing HEX file leaves an existing raw file untouched.
    File bin(binPath, "wb");
    if (!bin.get())
        return refuse("Cannot create the image file " + binPath);

    const long length = lengthOf(hex.get());
    if (length < 0)
        return refuse("Cannot read the HEX file " + hexPath);
    // The negative case is handled above; cast to unsigned, -1 would look like a huge length.
    if (static_cast<unsigned long>(length) > HexFile_MaxLength)
        return refuse(hexPath + " is longer than the " + std::to_string(HexFile_MaxLength) +
                      " bytes a download reads");
    std::vector<char> text(static_cast<size_t>(length));
    if (std::fread(text.data(), 1, text.size(), hex.get()) != text.size())
        return refuse("Cannot read the HEX file " + hexPath);

    HexParseResult parsed;
    if (!HexImage_Parse(text.data(), text.size(), image.Bytes, sizeof image.Bytes, &parsed)) {
        const std::string where = hexPath + " line " + std::to_string(parsed.Line) + ": ";
        if (parsed.Error == HexParseError::BeyondImage)
            return refuse(where + "data beyond the " + std::to_string(sizeof image.Bytes) +
                          " bytes a download can hold");
        return refuse(where + HexImage_ErrorText(parsed.Error), FormatErrorBox);
    }
    if (std::fwrite(image.Bytes, 1, parsed.ImageSize, bin.get()) != parsed.ImageSize ||
        !bin.Close())
        return refuse("Cannot write the image file " + binPath);
    image.Size = parsed.ImageSize;
    return true;
}
