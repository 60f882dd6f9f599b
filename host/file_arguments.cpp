/*
 * Keeps one process-wide base folder and puts it before relative names; empty and absolute ones
 * pass through unchanged.
 */
#include "host/file_arguments.h"

#include <filesystem>

namespace {
std::filesystem::path base;
} // namespace

void FileArgument_SetBase(const std::string &folder) { base = folder; }

std::string FileArgument_Path(const std::string &name) {
    const std::filesystem::path path(name);
    if (base.empty() || name.empty() || path.is_absolute())
        return name;
    return (base / path).string();
}
