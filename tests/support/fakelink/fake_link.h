// A stand-in for the link library: records every call as text and answers exchanges from
// a script, then from per-command data, then with success and zero data.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct FakeAnswer {
    bool Done = true;
    std::vector<uint8_t> Data;
};

// Scripted refusals: what the link answers while it is busy with an earlier exchange.
std::vector<FakeAnswer> Refusals(int count);

class FakeLink {
  public:
    FakeLink();  // puts its entry points in place of the library's
    ~FakeLink(); // and back
    FakeLink(const FakeLink &) = delete;
    FakeLink &operator=(const FakeLink &) = delete;

    void Script(const std::vector<FakeAnswer> &answers);
    std::map<uint8_t, std::vector<uint8_t>> DataFor; // by command id, when nothing is scripted
    bool OpenPortResult = true;
    // Written into the caller's buffer on a refusal, as a link copies its stale data.
    uint8_t StaleByte = 0xEE;

    // "Open_Port 3 115200", "Uart_SendDataA 00 FF", "Uart_Reconnect", or an exchange as
    // "<command>: <frame bytes> /<reply length>" with " copy" when the flag is set.
    std::vector<std::string> Calls;
    std::vector<uint8_t> Exchanged; // command ids of the answered exchanges
    int Attempts = 0;
    // Runs before each attempt is answered: a host re-entering the driver, say.
    std::function<void(uint8_t command)> OnExchange;

  private:
    static bool openPort(int port, int baud);
    static bool closePort();
    static bool command(uint8_t command, const uint8_t *request, int requestLength, int replyLength,
                        int copyFlag, uint8_t *replyData);
    static uint8_t *read(uint8_t *destination, int length);
    static bool sendData(const uint8_t *bytes, int length);
    static bool reconnect();
    static int encrypt(uint8_t *buffer, unsigned length, const uint8_t *key);

    std::deque<FakeAnswer> script_;
};

// Message boxes shown through the platform, as "caption|text|style".
class MessageRecorder {
  public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;
    std::vector<std::string> Shown;
};
