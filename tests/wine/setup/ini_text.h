#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

// What an INI file says, independent of spacing, blank lines and line ends: sections by
// name, each with its keys and values; a line without '=' (a comment) is a key without value.
using IniSection = std::map<std::string, std::optional<std::string>>;
using IniContent = std::map<std::string, IniSection>;

IniContent Ini_Parse(const std::string &text);

std::string File_Read(const std::filesystem::path &path);
void File_Write(const std::filesystem::path &path, const std::string &bytes);

// Every entry of a folder by name: a file's bytes, or "<dir>" for a folder.
std::map<std::string, std::string> Folder_Snapshot(const std::filesystem::path &folder);
