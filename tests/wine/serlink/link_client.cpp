// Runs under wine64: binds Serlink.dll by file name, as the driver does, and exchanges
// frames with the scripted probe on the COM port given as the argument.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using OpenPortFn = bool (*)(int, int);
using ClosePortFn = bool (*)();
using ReconnectFn = bool (*)();
using SendDataFn = bool (*)(const uint8_t *, int);
using CommandFn = bool (*)(uint8_t, const uint8_t *, int, int, int, uint8_t *);
using ReadFn = uint8_t *(*)(uint8_t *, int);
using ScrambleFn = int (*)(uint8_t *, unsigned, const uint8_t *);

int failures = 0;

void check(bool ok, const char *what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok)
        ++failures;
}

template <typename Fn> Fn bind(HMODULE library, const char *name) {
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(library, name)));
    check(fn != nullptr, name);
    if (!fn)
        std::exit(2);
    return fn;
}

} // namespace

int main(int argc, char **argv) {
    int port = argc > 1 ? std::atoi(argv[1]) : 0;
    HMODULE library = LoadLibraryA("Serlink.dll");
    check(library != nullptr, "LoadLibrary Serlink.dll");
    if (!library)
        return 2;
    auto openPort = bind<OpenPortFn>(library, "Open_Port");
    auto closePort = bind<ClosePortFn>(library, "Close_Port");
    auto reconnect = bind<ReconnectFn>(library, "Uart_Reconnect");
    auto sendData = bind<SendDataFn>(library, "Uart_SendDataA");
    auto command = bind<CommandFn>(library, "Uart_ICE_Command");
    auto readData = bind<ReadFn>(library, "Uart_ICE_Read");
    auto scramble = bind<ScrambleFn>(library, "EncrypFile");

    check(openPort(port, 115200), "Open_Port");
    auto exchange = [&](uint8_t address) {
        const uint8_t request[] = {0x0F, 0x41, address, 0x01, 0x00, 0xFF};
        uint8_t data[8] = {};
        // Retried as the driver does: 20 attempts, 1 ms after each failure.
        for (int attempt = 0; attempt < 20; ++attempt) {
            DWORD start = GetTickCount();
            if (command(32, request, 6, 6, 1, data))
                return data[0] == (address ^ 0xA5);
            std::printf("attempt %d refused after %lu ms, data %02X\n", attempt,
                        GetTickCount() - start, data[0]);
            Sleep(1);
        }
        return false;
    };
    check(exchange(0x20), "read register 20");
    check(exchange(0x81), "read register 81");
    check(exchange(0xF0), "read register F0");
    const uint8_t tag[] = {0x55, 0x0F, 'Q', 'B', '7', '3', 'K', '3', 0xFF};
    check(sendData(tag, sizeof tag), "Uart_SendDataA");
    Sleep(100);
    check(exchange(0x33), "read after raw send");
    uint8_t copy[2] = {};
    readData(copy, 1);
    check(copy[0] == (0x33 ^ 0xA5), "Uart_ICE_Read");
    check(closePort(), "Close_Port");
    check(reconnect(), "Uart_Reconnect");
    check(exchange(0x44), "read after reconnect");
    closePort();

    uint8_t image[40];
    for (int i = 0; i < 40; ++i)
        image[i] = static_cast<uint8_t>(i);
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    scramble(image, sizeof image, key);
    scramble(image, sizeof image, key);
    bool restored = true;
    for (int i = 0; i < 40; ++i)
        restored = restored && image[i] == i;
    check(restored, "EncrypFile round trip");

    FreeLibrary(library);
    std::printf("%d failures\n", failures);
    return failures == 0 ? 0 : 1;
}
