// The build's HEX file, as the flash download reads it: any text is refused or accepted
// without fault, nothing lands beyond the image buffer, and LF and CR LF line ends read alike.
#include "driver/flash/hex_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t ImageBuffer = 0x5000;

struct Parsed {
    bool Accepted;
    HexParseResult Result;
    std::unique_ptr<uint8_t[]> Image;
};

Parsed parse(const std::string &text) {
    // A buffer exactly as long as the text, so a read past its end shows.
    std::unique_ptr<char[]> copy(new char[text.size()]);
    std::memcpy(copy.get(), text.data(), text.size());
    Parsed parsed{false, {}, std::make_unique<uint8_t[]>(ImageBuffer)};
    parsed.Accepted =
        HexImage_Parse(copy.get(), text.size(), parsed.Image.get(), ImageBuffer, &parsed.Result);
    return parsed;
}

void fail(const char *what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const Parsed lf = parse(text);
    if (lf.Accepted && lf.Result.ImageSize > ImageBuffer)
        fail("an accepted image is larger than the image buffer");
    if (!lf.Accepted && lf.Result.Line == 0 && lf.Result.Error != HexParseError::NoRecords)
        fail("a refusal names no line");

    // The same records with CR LF line ends.
    std::string crlf;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            crlf += '\r';
        crlf += text[i];
    }
    const Parsed other = parse(crlf);
    if (other.Accepted != lf.Accepted)
        fail("LF and CR LF line ends give different verdicts");
    if (lf.Accepted && (other.Result.ImageSize != lf.Result.ImageSize ||
                        std::memcmp(other.Image.get(), lf.Image.get(), ImageBuffer) != 0))
        fail("LF and CR LF line ends give different images");
    return 0;
}
