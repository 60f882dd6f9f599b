#include "host/debuginfo/map_reader.h"

#include <regex>

namespace debuginfo {

std::map<std::string, uint32_t> Map_ReadSymbols(std::istream &in) {
    // Symbol lines start with blanks or an area letter and a colon; area headers do not.
    static const std::regex line(R"(^(?:[A-Z]:)?\s+([0-9A-F]{8})\s+(\S+))");
    std::map<std::string, uint32_t> symbols;
    std::string text;
    while (std::getline(in, text)) {
        std::smatch match;
        if (std::regex_search(text, match, line))
            symbols.emplace(match[2], static_cast<uint32_t>(std::stoul(match[1], nullptr, 16)));
    }
    return symbols;
}

} // namespace debuginfo
