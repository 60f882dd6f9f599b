// Runs under wine64: binds Serlink.dll by file name, as the driver does, and exchanges
// frames with the scripted probe on the COM port given as the argument.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using OpenPortFn = bool (*)(int, int);
using ClosePortFn = bool (*)();
using ReconnectFn = bool (*)();
using SendDataFn = bool (*)(const uint8_t *, int);
using CommandFn = bool (*)(uint8_t, const uint8_t *, int, int, int, uint8_t *);
using ReadFn = uint8_t *(*)(uint8_t *, int);
using ScrambleFn = int (*)(uint8_t *, unsigned, const uint8_t *);

int failures = 0;

// Counts a failure and carries on, so one run reports every broken step; the count decides the
// exit code.
void check(bool ok, const char *what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok)
        ++failures;
}

// A missing export ends the run at once with code 2, since calling through the null pointer would
// crash. Code 1 is left for failed checks.
template <typename Fn> Fn bind(HMODULE library, const char *name) {
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(library, name)));
    check(fn != nullptr, name);
    if (!fn)
        std::exit(2);
    return fn;
}

// A missing or empty log gives an empty string, which then fails the comparison in main.
std::string firstLogLine() {
    std::ifstream log("icelog.txt");
    std::string line;
    std::getline(log, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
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
    // Retried as the driver does: 20 attempts, 1 ms after each failure.
    auto exchangeFrame = [&](uint8_t id, const uint8_t *frame, int length, uint8_t *data) {
        // Returns on the first accepted attempt. Only when all 20 are refused does the exchange
        // count as failed.
        for (int attempt = 0; attempt < 20; ++attempt) {
            DWORD start = GetTickCount();
            if (command(id, frame, length, 6, 1, data))
                return true;
            std::printf("attempt %d refused after %lu ms\n", attempt, GetTickCount() - start);
            Sleep(1);
        }
        return false;
    };
    auto exchange = [&](uint8_t address) {
        // The register address is the third byte, and the reply's data must be that address XOR
        // 0xA5: for 0x20 the expected value is 0x85.
        const uint8_t request[] = {0x0F, 0x41, address, 0x01, 0x00, 0xFF};
        uint8_t data[8] = {};
        return exchangeFrame(32, request, 6, data) && data[0] == (address ^ 0xA5);
    };
    check(exchange(0x20), "read register 20");
    check(exchange(0x81), "read register 81");
    check(exchange(0xF0), "read register F0");
    const uint8_t tag[] = {0x55, 0x0F, 'Q', 'B', '7', '3', 'K', '3', 0xFF};
    check(sendData(tag, sizeof tag), "Uart_SendDataA");
    Sleep(100);
    check(exchange(0x33), "read after raw send");
    // No command is sent in between, so the byte must come from the last exchange: 0x33 XOR 0xA5
    // is 0x96.
    uint8_t copy[2] = {};
    readData(copy, 1);
    check(copy[0] == (0x33 ^ 0xA5), "Uart_ICE_Read");
    check(closePort(), "Close_Port");
    // Tied to the first exchange above: 20 is its register and 85 its data. Reading another
    // register first would change this line.
    check(firstLogLine() == " 0F C1 20 01 85 FF", "icelog.txt starts with the first reply");
    // Takes no port or speed, although the port was just closed; the library has to bring the link
    // back by itself.
    check(reconnect(), "Uart_Reconnect");
    check(exchange(0x44), "read after reconnect");

    // The connect: wake-up bytes, reconnect at once, chip tag. The probe answers the tag
    // only when the wake-up bytes reached it first.
    const uint8_t wakeUp[] = {0x00, 0xFF};
    const uint8_t chipTag[] = {0x55, 0x0F, 'Q', '7', '3', '3', '0', '2', 0xFF};
    bool everyTagAnswered = true;
    for (int connect = 0; connect < 10; ++connect) {
        // The results of this send and of the reconnect are not checked; the probe's answer to the
        // tag decides the round.
        sendData(wakeUp, sizeof wakeUp);
        reconnect();
        Sleep(25);
        uint8_t data[8] = {};
        // After one failed round the && skips the exchange in the rounds that follow, so a single
        // miss settles the result.
        everyTagAnswered = everyTagAnswered && exchangeFrame(23, chipTag, sizeof chipTag, data);
    }
    check(everyTagAnswered, "wake-up bytes precede every chip tag");
    closePort();

    // 40 bytes are two and a half lengths of the 16-byte key, so the round trip also covers a tail
    // shorter than the key.
    uint8_t image[40];
    for (int i = 0; i < 40; ++i)
        image[i] = static_cast<uint8_t>(i);
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The same call with the same key runs twice: the second pass must undo the first and bring
    // back image[i] == i.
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
