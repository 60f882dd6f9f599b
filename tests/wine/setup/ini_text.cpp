/*
 * Turns INI text into nested maps that can be compared regardless of layout, and reads, writes and
 * lists files byte for byte. Ini_Parse trims each line before classifying it, and files entries
 * under the last section header seen, or under an empty name before the first. Folder_Snapshot
 * relies on File_Read for the contents of files.
 */
#include "ini_text.h"

#include <fstream>
#include <sstream>

namespace {

std::string Text_Trim(const std::string &text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

IniContent Ini_Parse(const std::string &text) {
    IniContent content;
    std::string section;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = Text_Trim(line);
        if (line.empty())
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            // Creates the entry even when no keys follow, so an empty section still counts in a
            // comparison.
            content[section];
        } else if (const auto equals = line.find('='); equals != std::string::npos) {
            // Splits at the first '=', so "A = b=c" gives key A with value "b=c". A repeated key
            // keeps its last value.
            content[section][Text_Trim(line.substr(0, equals))] =
                Text_Trim(line.substr(equals + 1));
        } else {
            content[section][line] = std::nullopt;
        }
    }
    return content;
}

std::string File_Read(const std::filesystem::path &path) {
    // Binary mode keeps CR LF pairs intact. A file that cannot be opened reads as empty.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void File_Write(const std::filesystem::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::map<std::string, std::string> Folder_Snapshot(const std::filesystem::path &folder) {
    std::map<std::string, std::string> entries;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        entries[entry.path().filename().string()] =
            entry.is_directory() ? "<dir>" : File_Read(entry.path());
    return entries;
}
