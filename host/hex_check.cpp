/*
 * Reads the whole HEX file, parses it as a trial and throws the image away: only the verdict and
 * the reason count. The checks run from the path to the flash size, and the first that fails ends
 * the run with its message.
 */
#include "host/hex_check.h"

#include "driver/flash/flash_image.h"
#include "driver/flash/hex_file.h"
#include "driver/flash/hex_image.h"
#include "host/plain_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

bool HexCheck_File(const std::string &path, std::string *error) {
    if (!PlainFile_Check(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (file.bad()) {
        *error = "cannot read " + path;
        return false;
    }
    if (text.size() > HexFile_MaxLength) {
        *error = path + " is longer than the " + std::to_string(HexFile_MaxLength) +
                 " bytes a download reads";
        return false;
    }
    const auto image = std::make_unique<FlashImage>();
    HexParseResult parsed{};
    if (!HexImage_Parse(text.data(), text.size(), image->Bytes, sizeof image->Bytes, &parsed)) {
        *error =
            path + " line " + std::to_string(parsed.Line) + ": " + HexImage_ErrorText(parsed.Error);
        return false;
    }
    // The parser is bounded by the size of the image buffer, so the fit into the flash is checked
    // on its own.
    if (parsed.ImageSize > Flash_Size) {
        *error = path + " holds " + std::to_string(parsed.ImageSize) + " bytes: more than the " +
                 std::to_string(Flash_Size) + " bytes of flash";
        return false;
    }
    return true;
}
