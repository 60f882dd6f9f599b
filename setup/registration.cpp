#include "setup/registration.h"

#include "setup/driver_entries.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char *Section = "C51";
constexpr DWORD ReadBufferSize = 100;

bool File_CanOpen(const std::string &name) {
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

// The profile calls look for a bare file name in the Windows folder, the other file calls in the
// working folder: a full path keeps them all on the same file.
std::string File_FullPath(const std::string &name) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full) : name;
}

// The extension is the part after the last dot of the file name itself, never of a folder.
std::string File_BackupName(const std::string &name) {
    const auto nameStart = name.find_last_of("\\/:");
    const auto dot = name.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart);
    return name.substr(0, hasExtension ? dot : name.size()) + ".BAK";
}

// An empty value counts as missing: the IDE could not use it.
bool Entry_IsPresent(const DriverEntry &entry, const std::string &configFile) {
    char value[ReadBufferSize];
    return GetPrivateProfileStringA(Section, entry.Key, "", value, ReadBufferSize,
                                    configFile.c_str()) != 0;
}

void Reg_ShowError(HWND owner, const char *text) {
    MessageBoxA(owner, text, "Error", MB_OK | MB_ICONERROR);
}

} // namespace

bool Reg_Register(HWND owner, const std::string &configName) {
    const std::string configFile = File_FullPath(configName);
    std::array<bool, DriverEntries.size()> present{};
    if (!File_CanOpen(configFile)) {
        Reg_ShowError(owner, "Don't open the TOOL.INI file.");
        return false;
    }
    for (std::size_t row = 0; row < DriverEntries.size(); ++row)
        present[row] = Entry_IsPresent(DriverEntries[row], configFile);
    if (std::ranges::all_of(present, [](bool isPresent) { return isPresent; }))
        return true;

    // Without a backup the user could not undo the change, so nothing is written then.
    if (!CopyFileA(configFile.c_str(), File_BackupName(configFile).c_str(), FALSE)) {
        Reg_ShowError(owner, "Can't back up the TOOL.INI file.");
        return false;
    }
    for (std::size_t row = 0; row < DriverEntries.size(); ++row) {
        if (present[row])
            continue;
        const DriverEntry &entry = DriverEntries[row];
        if (!WritePrivateProfileStringA(Section, entry.Key, Entry_Value(entry).c_str(),
                                        configFile.c_str())) {
            Reg_ShowError(owner, "Can't write the TOOL.INI file.");
            return false;
        }
    }
    return true;
}
