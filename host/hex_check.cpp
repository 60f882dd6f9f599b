#include "host/hex_check.h"

#include "driver/flash/flash_image.h"
#include "driver/flash/hex_file.h"
#include "driver/flash/hex_image.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

bool HexCheck_File(const std::string &path, std::string *error) {
    // A device or a pipe could be read without end.
    std::error_code status;
    if (std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status)) {
        *error = path + " is not a file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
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
    if (parsed.ImageSize > Flash_Size) {
        *error = path + " holds " + std::to_string(parsed.ImageSize) + " bytes: more than the " +
                 std::to_string(Flash_Size) + " bytes of flash";
        return false;
    }
    return true;
}
