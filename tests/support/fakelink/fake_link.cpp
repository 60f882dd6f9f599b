/*
 * Puts a test double behind the driver's link calls and a recorder behind its message boxes. The
 * callbacks take no context argument, so they find their object through the file-level pointers
 * current and recorder, which the constructors set and the destructors clear. This allows one live
 * FakeLink and one live MessageRecorder at a time.
 */
#include "fake_link.h"

#include "driver/ice/link_binding.h"
#include "platform/ui.h"

#include <cstdio>

namespace {

FakeLink *current = nullptr;
MessageRecorder *recorder = nullptr;

std::string hex(const uint8_t *bytes, int length) {
    std::string text;
    char digits[4];
    for (int i = 0; i < length; ++i) {
        // The space goes before every byte but the first, so 00 and FF give "00 FF". Four
        // characters hold the space, two digits and the terminator.
        std::snprintf(digits, sizeof digits, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += digits;
    }
    return text;
}

int recordMessage(const char *caption, const char *text, unsigned style) {
    recorder->Shown.push_back(std::string(caption) + "|" + text + "|" + std::to_string(style));
    return platform::MsgBox_AnswerOk;
}

} // namespace

std::vector<FakeAnswer> Refusals(int count) {
    return std::vector<FakeAnswer>(static_cast<size_t>(count), FakeAnswer{false, {}});
}

FakeLink::FakeLink() {
    static const LinkEntryPoints entry = {openPort, closePort, command, read,
                                          sendData, reconnect, encrypt};
    current = this;
    Link_UseEntryPoints(&entry);
}

FakeLink::~FakeLink() {
    Link_UseEntryPoints(nullptr);
    current = nullptr;
}

void FakeLink::Script(const std::vector<FakeAnswer> &answers) {
    script_.insert(script_.end(), answers.begin(), answers.end());
}

bool FakeLink::openPort(int port, int baud) {
    current->Calls.push_back("Open_Port " + std::to_string(port) + " " + std::to_string(baud));
    return current->OpenPortResult;
}

bool FakeLink::closePort() {
    current->Calls.push_back("Close_Port");
    return true;
}

bool FakeLink::command(uint8_t command, const uint8_t *request, int requestLength, int replyLength,
                       int copyFlag, uint8_t *replyData) {
    FakeLink &link = *current;
    ++link.Attempts;
    // Runs before the answer is chosen, so the callback can still extend the script for this
    // exchange. If it re-enters command, the nested call takes the front of the script first.
    if (link.OnExchange)
        link.OnExchange(command);
    FakeAnswer answer;
    if (!link.script_.empty()) {
        answer = link.script_.front();
        link.script_.pop_front();
    } else if (const auto data = link.DataFor.find(command); data != link.DataFor.end()) {
        answer.Data = data->second;
    }
    // A refusal fills eight bytes whatever copyFlag says, so replyData needs that room even when
    // no copy was asked for. It counts in Attempts but enters neither Calls nor Exchanged.
    if (!answer.Done) {
        for (int i = 0; i < 8; ++i)
            replyData[i] = link.StaleByte;
        return false;
    }
    link.Exchanged.push_back(command);
    link.Calls.push_back(std::to_string(command) + ": " + hex(request, requestLength) + " /" +
                         std::to_string(replyLength) + (copyFlag ? " copy" : ""));
    // Short data is padded with zeros and long data is cut at eight bytes: {1, 2} arrives as 01 02
    // and six zeros.
    if (copyFlag)
        for (size_t i = 0; i < 8; ++i)
            replyData[i] = i < answer.Data.size() ? answer.Data[i] : 0;
    return true;
}

uint8_t *FakeLink::read(uint8_t *destination, int /*length*/) {
    current->Calls.push_back("Uart_ICE_Read");
    return destination;
}

bool FakeLink::sendData(const uint8_t *bytes, int length) {
    current->Calls.push_back("Uart_SendDataA " + hex(bytes, length));
    return true;
}

bool FakeLink::reconnect() {
    current->Calls.push_back("Uart_Reconnect");
    return true;
}

int FakeLink::encrypt(uint8_t * /*buffer*/, unsigned /*length*/, const uint8_t * /*key*/) {
    current->Calls.push_back("EncrypFile");
    return 0;
}

MessageRecorder::MessageRecorder() {
    recorder = this;
    platform::Ui_SetMessageSink(recordMessage);
}

MessageRecorder::~MessageRecorder() {
    platform::Ui_SetMessageSink(nullptr);
    recorder = nullptr;
}
