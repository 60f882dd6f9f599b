// QB_Dll_Install.exe /register on real INI files, under Wine's own private-profile calls.
#include "ini_text.h"
#include "setup_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The ten driver keys in the order they are tested and written, with the values as written.
const std::array<std::pair<std::string, std::string>, 10> DriverRows = {{
    {"TDRV304", R"(C:\WINDOWS\system32\QB78K304_AGDI.dll ("QB78K304 Driver"))"},
    {"TDRV301", R"(C:\WINDOWS\system32\QB73K301_AGDI.dll ("QB73K301 Driver"))"},
    {"TDRV307", R"(C:\WINDOWS\system32\QB73K307_AGDI.dll ("QB73K307 Driver"))"},
    {"TDRV302", R"(C:\WINDOWS\system32\QB78K302_AGDI.dll ("QB78K302 Driver"))"},
    {"TDRV73302", R"(C:\WINDOWS\system32\QB73K302_AGDI.dll ("QB73K302 Driver"))"},
    {"TDRV73303", R"(C:\WINDOWS\system32\QB73K303_AGDI.dll ("QB73K303 Driver"))"},
    {"TDRV78305", R"(C:\WINDOWS\system32\QB78K305_AGDI.dll ("QB78K305 Driver"))"},
    {"TDRV78306", R"(C:\WINDOWS\system32\QB78K306_AGDI.dll ("QB78K306 Driver"))"},
    {"TDRV73302R", R"(C:\WINDOWS\system32\QB73K302R_AGDI.dll ("QB73K302R Driver"))"},
    {"TDRV73301R", R"(C:\WINDOWS\system32\QB73K301R_AGDI.dll ("QB73K301R Driver"))"},
}};

// The text names TOOL.INI whatever file was passed, so the same string is expected for each
// unusable file.
const std::string CannotOpen = "Don't open the TOOL.INI file.";

// Driver lines for every row except those in `skipped`.
std::string DriverLines(const std::set<std::string> &skipped = {}) {
    // Lines follow the order of DriverRows. A name in skipped that matches no row has no effect.
    std::string lines;
    for (const auto &[key, value] : DriverRows)
        if (!skipped.contains(key))
            lines += key + "=" + value + "\r\n";
    return lines;
}

// Shaped like the IDE's own file: sections, comments, quoted paths and uneven spacing that a
// registration must leave as they are.
std::string ToolsIni(const std::string &c51Drivers, bool withC51 = true,
                     const std::string &armExtra = "") {
    // Line ends are mixed on purpose: CR LF up to the [ARM] section, bare LF in its fixed lines.
    std::string text = "; uVision configuration\r\n"
                       "[UV2]\r\n"
                       "ORGANIZATION=\"Acme Ltd\"\r\n"
                       "NAME = dev\r\n"
                       "\r\n";
    // Without this section c51Drivers is dropped. With it, the driver lines sit between TDRV0 and
    // BOOK0, so the section has neighbours on both sides that must survive.
    if (withC51)
        text += "[C51]\r\n"
                "PATH=\"C:\\Keil\\C51\\\"\r\n"
                "; debugger drivers\r\n"
                "TDRV0=BIN\\MON51.DLL (\"Keil Monitor-51 Driver\")\r\n" +
                c51Drivers + "BOOK0=HLP\\RELEASE_NOTES.HTM(\"Release Notes\",GEN)\r\n\r\n";
    return text +
           "[ARM]\n"
           "PATH=\"C:\\Keil\\ARM\\\"\n" +
           armExtra;
}

class SetupRegister : public ::testing::Test {
  protected:
    // Process id and a counter that lives across tests give each test a folder of its own, so
    // snapshots show only what that test and its runs left there.
    void SetUp() override {
        static int serial = 0;
        Folder = fs::temp_directory_path() / ("qbsetup-" + std::to_string(GetCurrentProcessId()) +
                                              "-" + std::to_string(++serial));
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }

    SetupRun Register(const fs::path &file) {
        // The quotes keep a path with spaces together as one argument. EXPECT is used because
        // ASSERT cannot leave a function that returns a value.
        SetupRun run = Setup_Run("/register \"" + file.string() + "\"");
        EXPECT_FALSE(run.TimedOut);
        EXPECT_FALSE(run.FormShown) << "the window must stay hidden";
        return run;
    }

    fs::path Folder;
};

// Written lists the keys the run has to add. Empty means that the file stays byte for byte the
// same and no backup appears.
struct MissingRowsCase {
    const char *Name;
    std::string Ini;
    std::vector<std::string> Written;
};

void PrintTo(const MissingRowsCase &c, std::ostream *out) { *out << c.Name; }

class SetupRegisterMissing : public SetupRegister,
                             public ::testing::WithParamInterface<MissingRowsCase> {};

TEST_P(SetupRegisterMissing, WritesExactlyTheMissingRowsAfterABackup) {
    const MissingRowsCase &c = GetParam();
    const fs::path ini = Folder / "TOOLS.INI";
    File_Write(ini, c.Ini);

    const SetupRun run = Register(ini);
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_TRUE(run.Boxes.empty());

    // The expectation is the input plus the listed rows in [C51]. Comments are kept as keys
    // without a value, so losing one, or changing a foreign key, fails the comparison too.
    IniContent expected = Ini_Parse(c.Ini);
    for (const auto &[key, value] : DriverRows)
        if (std::ranges::find(c.Written, key) != c.Written.end())
            expected["C51"][key] = value;
    EXPECT_EQ(Ini_Parse(File_Read(ini)), expected);

    // The updated file is entered with its own bytes, as its content was compared above. The
    // snapshot then proves that no other file appeared and that the backup holds the original
    // bytes.
    std::map<std::string, std::string> folder{{"TOOLS.INI", File_Read(ini)}};
    if (!c.Written.empty())
        folder["TOOLS.BAK"] = c.Ini;
    else
        EXPECT_EQ(File_Read(ini), c.Ini) << "a complete file must not be rewritten";
    EXPECT_EQ(Folder_Snapshot(Folder), folder);
}

std::vector<std::string> AllKeys() {
    std::vector<std::string> keys;
    for (const auto &row : DriverRows)
        keys.push_back(row.first);
    return keys;
}

// An empty value counts as missing, also when only blanks follow the '='. In the last case TDRV3
// and TDRV73302X merely resemble real keys, and the ten real ones stand in [ARM], so all ten must
// still be written to [C51].
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupRegisterMissing,
    ::testing::Values(
        MissingRowsCase{"AllPresent", ToolsIni(DriverLines()), {}},
        MissingRowsCase{
            "OnlyTDRV78305Missing", ToolsIni(DriverLines({"TDRV78305"})), {"TDRV78305"}},
        MissingRowsCase{
            "EmptyValuesCountAsMissing",
            ToolsIni(DriverLines({"TDRV302", "TDRV73301R"}) + "TDRV302=\r\nTDRV73301R =   \r\n"),
            {"TDRV302", "TDRV73301R"}},
        MissingRowsCase{"NoC51Section", ToolsIni("", false), AllKeys()},
        MissingRowsCase{"KeysElsewhereOrAlikeDoNotCount",
                        ToolsIni("TDRV3=other\r\nTDRV73302X=other\r\n", true, DriverLines()),
                        AllKeys()}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(SetupRegister, SecondRunWritesNothing) {
    const fs::path ini = Folder / "TOOLS.INI";
    File_Write(ini, ToolsIni("", false));
    ASSERT_EQ(Register(ini).ExitCode, 0u);
    // Removed so that a backup made by the second run would show up as a difference in the
    // snapshot.
    fs::remove(Folder / "TOOLS.BAK");
    const auto afterFirst = Folder_Snapshot(Folder);

    EXPECT_EQ(Register(ini).ExitCode, 0u);
    EXPECT_EQ(Folder_Snapshot(Folder), afterFirst);
}

TEST_F(SetupRegister, BackupTakesTheFileNameWithExtensionBakAndReplacesAnOldOne) {
    // Only the part after the last dot of the file name is replaced: TOOLS.cfg.ini gives
    // TOOLS.cfg.BAK. The dot in the folder Keil.v5 must not count, so TOOLS there gives TOOLS.BAK.
    const struct {
        const char *Folder;
        const char *File;
        const char *Backup;
    } cases[] = {
        {"lower", "tools.ini", "tools.BAK"},
        {"Keil.v5", "TOOLS", "TOOLS.BAK"},
        {"dotted", "TOOLS.cfg.ini", "TOOLS.cfg.BAK"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        // A folder for each case, since tools.BAK and TOOLS.BAK may be the same file where case is
        // ignored.
        const fs::path folder = Folder / c.Folder;
        fs::create_directory(folder);
        const std::string original = ToolsIni(DriverLines({"TDRV73302"}));
        File_Write(folder / c.File, original);
        File_Write(folder / c.Backup, "stale backup\r\n");

        EXPECT_EQ(Register(folder / c.File).ExitCode, 0u);
        const std::string updated = File_Read(folder / c.File);
        // Index 4 is the TDRV73302 row, the one left out of the original; reordering DriverRows
        // would break this line.
        EXPECT_EQ(Ini_Parse(updated)["C51"]["TDRV73302"], DriverRows[4].second);
        EXPECT_EQ(Folder_Snapshot(folder),
                  (std::map<std::string, std::string>{{c.File, updated}, {c.Backup, original}}));
    }
}

TEST_F(SetupRegister, RelativeFileNameMeansTheWorkingFolder) {
    // The profile calls alone would look for a bare name in the Windows folder.
    const std::string original = ToolsIni("", false);
    File_Write(Folder / "TOOLS.INI", original);

    const SetupRun run = Setup_Run("/register TOOLS.INI", Folder.string());
    EXPECT_EQ(run.ExitCode, 0u);
    // The original has no [C51], so the new section must hold exactly the ten driver keys.
    EXPECT_EQ(Ini_Parse(File_Read(Folder / "TOOLS.INI"))["C51"].size(), DriverRows.size());
    EXPECT_EQ(File_Read(Folder / "TOOLS.BAK"), original);
}

// Handles that keep another process from opening a file, released at the end of the scope.
class FileLock {
  public:
    // share says what others may still do while the handle is open: 0 shuts out every other open,
    // FILE_SHARE_READ lets readers in but no writers.
    FileLock(const fs::path &path, DWORD share)
        : Handle(CreateFileA(path.string().c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_NE(Handle, INVALID_HANDLE_VALUE);
    }
    ~FileLock() { CloseHandle(Handle); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

  private:
    HANDLE Handle;
};

TEST_F(SetupRegister, FileThatCannotBeOpenedGivesTheErrorAndWritesNothing) {
    const std::string original = ToolsIni("", false);
    File_Write(Folder / "locked.ini", original);
    fs::create_directory(Folder / "folder.ini");
    // Taken before the lock, because File_Read could not open locked.ini while it is held and
    // would record it as empty.
    const auto before = Folder_Snapshot(Folder);
    {
        // Three ways to be unusable: no such file, a file held without sharing, and a folder. The
        // inner scope releases the lock before the final snapshot reads the file.
        FileLock lock(Folder / "locked.ini", 0);
        for (const char *name : {"missing.ini", "locked.ini", "folder.ini"}) {
            SCOPED_TRACE(name);
            const SetupRun run = Register(Folder / name);
            EXPECT_EQ(run.ExitCode, 1u);
            for (const MessageBoxSeen &box : run.Boxes) {
                EXPECT_EQ(box.Caption, "Error");
                EXPECT_EQ(box.Text, CannotOpen);
            }
        }
    }
    EXPECT_EQ(Folder_Snapshot(Folder), before);
}

TEST_F(SetupRegister, NoKeyIsWrittenWithoutABackup) {
    const fs::path ini = Folder / "TOOLS.INI";
    const std::string original = ToolsIni("", false);
    File_Write(ini, original);
    // A folder with the backup's name makes it impossible to create the backup, so the run must
    // stop before it writes a key.
    fs::create_directory(Folder / "TOOLS.BAK");

    const SetupRun run = Register(ini);
    EXPECT_EQ(run.ExitCode, 1u);
    EXPECT_EQ(File_Read(ini), original);
}

TEST_F(SetupRegister, AFileNamedLikeItsBackupIsNotChanged) {
    // Replacing the extension gives this very name, so the backup would be the file itself. The
    // run must fail and leave a single, unchanged file.
    const fs::path ini = Folder / "TOOLS.BAK";
    const std::string original = ToolsIni("", false);
    File_Write(ini, original);

    EXPECT_EQ(Register(ini).ExitCode, 1u);
    EXPECT_EQ(Folder_Snapshot(Folder),
              (std::map<std::string, std::string>{{"TOOLS.BAK", original}}));
}

TEST_F(SetupRegister, RefusedWritesAreReportedAsFailure) {
    const fs::path ini = Folder / "TOOLS.INI";
    const std::string original = ToolsIni("", false);
    File_Write(ini, original);
    // Reading stays possible, so the backup can be made; only the key writes that follow are
    // refused, and that must show in the exit code.
    FileLock denyWrite(ini, FILE_SHARE_READ);

    EXPECT_EQ(Register(ini).ExitCode, 1u);
    EXPECT_EQ(File_Read(ini), original);
    EXPECT_EQ(File_Read(Folder / "TOOLS.BAK"), original) << "the backup comes before the writes";
}

// Covers a missing file name, an unknown switch and a surplus argument. Code 2 sets these apart
// from the 1 given for file trouble. Setup_Run is called directly because Register would add the
// switch and a file name.
TEST_F(SetupRegister, CommandLineItDoesNotUnderstandIsRefused) {
    for (const char *arguments : {"/register", "/install TOOLS.INI", "/register a.ini b.ini"}) {
        SCOPED_TRACE(arguments);
        const SetupRun run = Setup_Run(arguments);
        EXPECT_FALSE(run.TimedOut);
        EXPECT_EQ(run.ExitCode, 2u);
    }
}

} // namespace
