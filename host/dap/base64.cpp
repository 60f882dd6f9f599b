/*
 * Turns bytes into base64 text and back. Encoding packs three bytes into four characters and fills
 * the last group with '='; decoding gathers six bits per character and emits a byte whenever eight
 * are at hand.
 */
#include "host/dap/base64.h"

namespace dap {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

} // namespace

std::string Base64_Encode(const std::vector<uint8_t> &bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        const uint32_t group =
            bytes[i] << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
        text += Alphabet[group >> 18 & 63];
        text += Alphabet[group >> 12 & 63];
        text += left > 1 ? Alphabet[group >> 6 & 63] : '=';
        text += left > 2 ? Alphabet[group & 63] : '=';
    }
    return text;
}

bool Base64_Decode(const std::string &text, std::vector<uint8_t> *bytes) {
    bytes->clear();
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '=' && text.size() - end < 2)
        --end;
    // One character past a multiple of four holds six bits, too few for a byte, so such a length
    // is refused.
    if (end % 4 == 1)
        return false;
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = 0; i < end; ++i) {
        const int value = valueOf(text[i]);
        if (value < 0)
            return false;
        // Bits already emitted are not cleared: they shift out at the top, and the cast below
        // keeps the low eight.
        group = group << 6 | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes->push_back(static_cast<uint8_t>(group >> bits));
        }
    }
    return true;
}

} // namespace dap
