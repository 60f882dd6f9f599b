/*
 * Both directions scan the whole line table, which is kept in file order, and keep the best
 * candidate so far.
 */
#include "host/debuginfo/lines.h"

#include "host/debuginfo/functions.h"

#include <filesystem>

namespace debuginfo {

std::optional<LinePlace> Lines_Find(const DebugInfo &info, const std::string &file, int line) {
    const std::string base = std::filesystem::path(file).filename().string();
    const LineRecord *best = nullptr;
    for (const LineRecord &record : info.Lines) {
        if (record.File != base || record.Line < line)
            continue;
        if (!best || record.Line < best->Line ||
            (record.Line == best->Line && record.Address < best->Address))
            best = &record;
    }
    if (!best)
        return std::nullopt;
    return LinePlace{best->File, best->Line, best->Address};
}

std::optional<LinePlace> Lines_At(const DebugInfo &info, uint16_t address) {
    const LineRecord *best = nullptr;
    for (const LineRecord &record : info.Lines)
        if (record.Address <= address && (!best || record.Address >= best->Address))
            best = &record;
    // The closest record may belong to the preceding function, or to none, so both addresses must
    // resolve to the same function.
    if (!best || Functions_At(info, best->Address) != Functions_At(info, address))
        return std::nullopt;
    return LinePlace{best->File, best->Line, best->Address};
}

} // namespace debuginfo
