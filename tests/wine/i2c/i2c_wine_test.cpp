// QB_I2C under wine64: the real library without hardware, and the shared block between
// processes of the helper program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "probe.h"
#include "qb_i2c.h"
#include "shared_block.h"

namespace {

// Checks QB_I2C both inside the test process, where the library is loaded and called directly, and
// through helper processes whose exit codes carry the outcome. For the shared-block tests, the
// test creates the named mappings and events first, since helpers only open the probe and events,
// and then passes the names on the command line. The helpers count their transactions in the
// shared probe, and the test reads probe and block through its own views. Names are built per
// process and test, so that no test meets the objects of another.
constexpr DWORD ChildLimitMs = 30000;

std::string ExeDirectory() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string file(path, length);
    // Keeps the last separator, so a file name can be appended directly. Without a separator, npos
    // + 1 wraps to 0 and the result is empty.
    return file.substr(0, file.find_last_of("\\/") + 1);
}

std::string UniqueName(const char *what) {
    // current_test_info is null outside a running test, so this may only be called from a test
    // body. The parts contain no spaces, which matters because the names go unquoted into a
    // helper's command line.
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return "QbI2cTest_" + std::to_string(GetCurrentProcessId()) + "_" + test->name() + "_" + what;
}

// A helper process; one still running at the end of the test is ended.
class Child {
  public:
    explicit Child(const std::string &arguments) {
        std::string commandLine = ExeDirectory();
        // The quotes keep a directory with spaces together as the program name, as in "C:\my
        // tests\i2c_wine_helper.exe" run A B 40.
        commandLine.insert(0, 1, '"').append("i2c_wine_helper.exe\" ").append(arguments);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process_) != 0;
    }
    ~Child() {
        if (started_) {
            // The hold and idle helpers sleep forever, so without this they would outlive the
            // test. For a process that has already ended it changes nothing.
            Kill();
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool Started() const { return started_; }

    // The exit code, or -1 when the process is still running after the limit.
    int Wait(DWORD limitMs) {
        if (WaitForSingleObject(process_.hProcess, limitMs) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<int>(code);
    }

    void Kill() {
        TerminateProcess(process_.hProcess, 99);
        // TerminateProcess only starts the ending; waiting ensures the process is gone before the
        // test looks at what it left behind.
        WaitForSingleObject(process_.hProcess, ChildLimitMs);
    }

  private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
};

// A zero-filled named mapping of the test's own, kept while the test runs.
template <class T> class SharedView {
  public:
    // Backed by the paging file, not by a file on disk, and zero-filled only when newly created:
    // an existing name would open the old contents.
    explicit SharedView(const std::string &name)
        : mapping_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(T),
                                      name.c_str())),
          view_(mapping_ ? static_cast<T *>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0))
                         : nullptr) {}
    ~SharedView() {
        if (view_ != nullptr) {
            UnmapViewOfFile(view_);
        }
        if (mapping_ != nullptr) {
            CloseHandle(mapping_);
        }
    }
    SharedView(const SharedView &) = delete;
    SharedView &operator=(const SharedView &) = delete;

    bool Valid() const { return view_ != nullptr; }
    // Volatile because other processes change the data, so each access has to read memory again.
    volatile T *operator->() const { return view_; }

  private:
    // Must stay declared before view_, which is initialised from it.
    HANDLE mapping_;
    T *view_;
};

class Event {
  public:
    explicit Event(const std::string &name)
        : handle_(CreateEventA(nullptr, TRUE, FALSE, name.c_str())) {}
    ~Event() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    bool Wait(DWORD limitMs) const {
        return handle_ != nullptr && WaitForSingleObject(handle_, limitMs) == WAIT_OBJECT_0;
    }

  private:
    HANDLE handle_;
};

template <class F> F Resolve(HMODULE library, const char *name) {
    return reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(library, name)));
}

TEST(I2cLibraryOnWine, ExportsAnswerZeroUntilInitSucceeds) {
    HMODULE library = LoadLibraryA("QB_I2C.dll");
    ASSERT_NE(library, nullptr);
    for (const char *name :
         {"I2C_Init", "I2C_Set_SCL_High", "I2C_Set_SCL_Low", "I2C_Set_SDA_High", "I2C_Set_SDA_Low",
          "I2C_Read_SCL", "I2C_Read_SDA", "I2C_Start", "I2C_ReStart", "I2C_Stop", "I2C_Ack",
          "I2C_Nack", "I2C_SendByte", "I2C_ReadByte", "I2C_Exec_Command"}) {
        EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
    }
    auto init = Resolve<decltype(&I2C_Init)>(library, "I2C_Init");
    auto readSda = Resolve<decltype(&I2C_Read_SDA)>(library, "I2C_Read_SDA");
    auto sendByte = Resolve<decltype(&I2C_SendByte)>(library, "I2C_SendByte");
    auto exec = Resolve<decltype(&I2C_Exec_Command)>(library, "I2C_Exec_Command");
    const uint8_t data[] = {0xA0};
    // A marker value: the failed exec calls below must leave the caller's buffer untouched.
    uint8_t read[1] = {0x77};

    EXPECT_EQ(readSda(), 0);
    EXPECT_EQ(sendByte(0xA0), 0);
    EXPECT_EQ(exec(1, data, 1, 1, read), 0);
    // The exec after this shows that a failed init leaves the library answering 0, just as before
    // any init.
    EXPECT_EQ(init(1, 10, 10), 0) << "no USB bridge is present under Wine";
    EXPECT_EQ(exec(1, data, 1, 1, read), 0);
    EXPECT_EQ(read[0], 0x77);
    FreeLibrary(library);
}

TEST(I2cLibraryOnWine, ParallelPortInitAnswersZeroWhenTheDriverCannotStart) {
    for (const char *mode : {"0", "2"}) {
        Child child(std::string("init ") + mode);
        ASSERT_TRUE(child.Started());
        // The exit code is I2C_Init's own result; a library that cannot be loaded gives 2, so it
        // does not pass as the expected 0.
        EXPECT_EQ(child.Wait(ChildLimitMs), 0) << "mode " << mode << " (-1: no answer in time)";
    }
}

TEST(SharedBlockOnWine, TwoProcessesRunTheirTransactionsOneAfterTheOther) {
    const std::string blockName = UniqueName("Block");
    const std::string probeName = UniqueName("Probe");
    SharedView<I2C_SharedBlock> block(blockName);
    SharedView<TransactionProbe> probe(probeName);
    ASSERT_TRUE(block.Valid() && probe.Valid());
    const std::string arguments = "run " + blockName + " " + probeName + " 40";

    // Both are started before either is waited for, so that their transactions compete for the
    // block.
    Child first(arguments);
    Child second(arguments);
    ASSERT_TRUE(first.Started() && second.Started());
    EXPECT_EQ(first.Wait(ChildLimitMs), 0);
    EXPECT_EQ(second.Wait(ChildLimitMs), 0);

    // Two helpers with 40 transactions each make 80. Overlaps would rise if one opened its pipes
    // while the other was still inside a transaction.
    EXPECT_EQ(probe->Completed, 80);
    EXPECT_EQ(probe->Overlaps, 0);
    EXPECT_EQ(block->busy, 0);
    EXPECT_EQ(block->mode, 1) << "the helpers' I2C_Init wrote into the test's block";
}

// The block outlives its holder only while another process has the library loaded, and
// that process keeps the claim lock alive too: the idle helper plays that part.
TEST(SharedBlockOnWine, AProcessKilledWhileHoldingTheClaimDoesNotBlockTheNext) {
    const std::string blockName = UniqueName("Block");
    const std::string probeName = UniqueName("Probe");
    const std::string names = blockName + " " + probeName;
    SharedView<I2C_SharedBlock> block(blockName);
    SharedView<TransactionProbe> probe(probeName);
    ASSERT_TRUE(block.Valid() && probe.Valid());
    Event ready(ReadyEventName(probeName));
    Event holding(HoldingEventName(probeName));

    Child bystander("idle " + names);
    ASSERT_TRUE(bystander.Started());
    ASSERT_TRUE(ready.Wait(ChildLimitMs));
    Child holder("hold " + names);
    ASSERT_TRUE(holder.Started());
    // The helper signals from within OpenPipes, in the middle of its transaction, so the claim is
    // already taken when the wait ends.
    ASSERT_TRUE(holding.Wait(ChildLimitMs));
    EXPECT_EQ(block->busy, 1);
    holder.Kill();
    EXPECT_EQ(block->busy, 1) << "the killed holder leaves its claim behind";

    Child next("run " + names + " 1");
    ASSERT_TRUE(next.Started());
    EXPECT_EQ(next.Wait(ChildLimitMs), 0) << "-1: the next process stayed blocked";
    // The killed holder never reached ClosePipes, so only the next process counts. It also left
    // Inside at 1, which makes the next process raise it to 2 and record an overlap; Overlaps
    // therefore says nothing in this test.
    EXPECT_EQ(probe->Completed, 1);
    EXPECT_EQ(block->busy, 0);
}

} // namespace
