// dump: the chip's flash read back through the probe into a raw image or an Intel HEX file.
#include "driver/flash/flash_image.h"
#include "driver/flash_read.h"
#include "host/arguments.h"
#include "host/commands/commands.h"
#include "host/file_arguments.h"
#include "host/intel_hex.h"
#include "host/output.h"
#include "host/result_fields.h"
#include "host/session.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

namespace {

// Reads flash from address 0 upwards and saves it to a file. The prepare function settles path,
// format and size from the arguments; the action then reads the whole range into memory and opens
// the file only after the read succeeded. The file's extension alone decides between raw bytes and
// Intel HEX text.
enum class DumpFormat { Raw, IntelHex };

struct DumpRequest {
    std::string File;
    DumpFormat Format;
    // The whole flash, unless an option gives a smaller size.
    uint32_t Size = Flash_Size;
};

// The text must be longer than the suffix, which keeps the iterator arithmetic inside the string
// and refuses a bare ".bin". "FW.BIN" matches ".bin".
bool endsWithNoCase(const std::string &text, const std::string &suffix) {
    return text.size() > suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

bool formatOf(const std::string &file, DumpFormat *format) {
    if (endsWithNoCase(file, ".bin"))
        *format = DumpFormat::Raw;
    else if (endsWithNoCase(file, ".hex") || endsWithNoCase(file, ".ihx"))
        *format = DumpFormat::IntelHex;
    else
        return false;
    return true;
}

const char *readFailure(uint32_t result) {
    switch (result) {
    case ReadFlash_Refused:
        return "the driver refused the read (is the target running?)";
    case ReadFlash_OutOfRange:
        return "the range leaves the flash";
    // Also covers a read that reported done while the session found the probe silent, since dump
    // calls this in that case too.
    default:
        return "the probe did not answer";
    }
}

bool writeFile(const DumpRequest &request, const std::vector<uint8_t> &bytes) {
    // Binary mode keeps bytes that look like line ends unchanged; an existing file is emptied on
    // opening.
    std::ofstream out(request.File, std::ios::binary | std::ios::trunc);
    if (request.Format == DumpFormat::IntelHex) {
        out << IntelHex_Text(bytes);
    } else {
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // Closing flushes what is still buffered, so the test after it also catches a late write
    // error, as well as a failed open.
    out.close();
    return !out.fail();
}

bool dump(Session &session, const DumpRequest &request) {
    std::vector<uint8_t> bytes(request.Size);
    const uint32_t result = session.Driver().QB_ReadFlash(0, bytes.data(), request.Size);
    // Only bytes the probe answered for reach the file: a failed read writes nothing.
    if (result != ReadFlash_Done || !session.Answered()) {
        Output_Error("dump: %s; nothing written to %s", readFailure(result), request.File.c_str());
        return false;
    }
    if (!writeFile(request, bytes)) {
        Output_Error("dump: cannot write %s", request.File.c_str());
        return false;
    }
    Result_Set("bytesRead", int64_t{request.Size});
    Result_Set("file", request.File);
    Output_Print("dumped %u bytes of flash to %s\n", static_cast<unsigned>(request.Size),
                 request.File.c_str());
    return true;
}

} // namespace

CommandAction Dump_PrepareSave(const CommandArguments &arguments, std::string *error) {
    if (arguments.Values.size() != 1) {
        *error = "takes one file, FILE.bin or FILE.hex";
        return {};
    }
    // Format has no initial value; it is set by formatOf, so the request may be used only after
    // that succeeded.
    DumpRequest request;
    request.File = FileArgument_Path(arguments.Values[0]);
    if (!formatOf(request.File, &request.Format)) {
        *error = "'" + request.File + "' names neither a .bin nor a .hex file";
        return {};
    }
    for (const auto &[name, value] : arguments.Options) {
        int64_t size = 0;
        // The read starts at 0, so a size from 1 to Flash_Size cannot leave the flash, and it fits
        // the cast below.
        if (!Argument_Number(value, 1, Flash_Size, &size)) {
            *error = "bad size '" + value + "' (1 to " + std::to_string(Flash_Size) + ")";
            return {};
        }
        request.Size = static_cast<uint32_t>(size);
    }
    return [request](Session &session) { return dump(session, request); };
}
