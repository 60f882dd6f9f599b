// Child process of the I2C wine tests.
//   i2c_wine_helper init MODE                      I2C_Init of the real library; exit code = result
//   i2c_wine_helper run BLOCK PROBE COUNT          COUNT transactions through the shared block
//   i2c_wine_helper hold BLOCK PROBE               claims the block and never lets go
//   i2c_wine_helper idle BLOCK PROBE               keeps the block open and never uses it
// "run", "hold" and "idle" use the real shared block and claim lock under the name BLOCK, with a
// USB bridge that only counts its exchanges in the shared counters PROBE.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bridge_state.h"
#include "probe.h"
#include "qb_i2c.h"
#include "win32_block_host.h"

namespace {

enum Exit { Done = 0, Usage = 2, NotInitialised = 3, TransactionFailed = 4, NoProbe = 5 };

class CountingUsb final : public UsbBridge {
  public:
    CountingUsb(TransactionProbe *probe, HANDLE holding) : probe_(probe), holding_(holding) {}

    bool Find() override { return true; }
    void Release() override {}
    bool OpenPipes() override {
        if (InterlockedIncrement(&probe_->Inside) > 1) {
            InterlockedIncrement(&probe_->Overlaps);
        }
        if (holding_ != nullptr) {
            SetEvent(holding_);
            Sleep(INFINITE); // ended from outside
        }
        return true;
    }
    bool WritePacket(const UsbPacket &) override {
        Sleep(1); // widens the window in which an overlap would show
        return true;
    }
    bool Read(uint8_t *buffer, size_t count) override {
        ZeroMemory(buffer, count);
        return true;
    }
    void ClosePipes() override {
        InterlockedIncrement(&probe_->Completed);
        InterlockedDecrement(&probe_->Inside);
    }

  private:
    TransactionProbe *probe_;
    HANDLE holding_;
};

// The probe mapping is created by the test and stays open while this process runs.
TransactionProbe *OpenProbe(const std::string &name) {
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    if (mapping == nullptr) {
        return nullptr;
    }
    return static_cast<TransactionProbe *>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
}

// The parallel-port channel tries to install the driver's service; it is taken out again
// so that the test leaves the Wine prefix as it found it.
void RemoveDriverService() {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr) {
        return;
    }
    SC_HANDLE service = OpenServiceA(manager, "QBIOJ", SERVICE_ALL_ACCESS);
    if (service != nullptr) {
        DeleteService(service);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
}

int InitRealLibrary(uint8_t mode) {
    HMODULE library = LoadLibraryA("QB_I2C.dll");
    if (library == nullptr) {
        return Usage;
    }
    // Through void*: a resolved export has no type until it is given its own.
    auto init = reinterpret_cast<decltype(&I2C_Init)>(
        reinterpret_cast<void *>(GetProcAddress(library, "I2C_Init")));
    const int result = init(mode, 0xFFFF, 0x378);
    FreeLibrary(library);
    RemoveDriverService();
    return result;
}

enum class Role { Run, Hold, Idle };

HANDLE OpenSignal(const std::string &name) {
    return OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str());
}

int UseSharedBlock(Role role, const std::string &blockName, const std::string &probeName,
                   int count) {
    TransactionProbe *probe = OpenProbe(probeName);
    if (probe == nullptr) {
        return NoProbe;
    }
    HANDLE holding = role == Role::Hold ? OpenSignal(HoldingEventName(probeName)) : nullptr;
    const std::string lockName = blockName + "_Lock";
    Win32BlockHost block(blockName.c_str(), lockName.c_str());
    CountingUsb usb(probe, holding);
    Bridge_Attach({nullptr, &usb, &block});
    if (I2C_Init(1, 0, 0) != 1) {
        return NotInitialised;
    }
    if (role == Role::Idle) {
        SetEvent(OpenSignal(ReadyEventName(probeName)));
        Sleep(INFINITE); // ended from outside
    }
    const uint8_t data[] = {0xA0, 0x00};
    for (int i = 0; i < count; ++i) {
        if (I2C_Exec_Command(0, data, sizeof data, 0, nullptr) != 1) {
            return TransactionFailed;
        }
    }
    Bridge_Unload();
    return Done;
}

} // namespace

int main(int argc, char **argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "init" && argc == 3) {
        return InitRealLibrary(static_cast<uint8_t>(std::atoi(argv[2])));
    }
    if (command == "run" && argc == 5) {
        return UseSharedBlock(Role::Run, argv[2], argv[3], std::atoi(argv[4]));
    }
    if (command == "hold" && argc == 4) {
        return UseSharedBlock(Role::Hold, argv[2], argv[3], 1);
    }
    if (command == "idle" && argc == 4) {
        return UseSharedBlock(Role::Idle, argv[2], argv[3], 0);
    }
    std::fprintf(stderr, "usage: i2c_wine_helper init MODE | run BLOCK PROBE COUNT | "
                         "hold BLOCK PROBE | idle BLOCK PROBE\n");
    return Usage;
}
