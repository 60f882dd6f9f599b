/*
 * Plays the debugger host towards the driver. ExecHost_Start comes first: it registers the window
 * and the callback through which the driver later delivers its register view. ExecHost_Connect
 * then passes the options and opens the session, after which ExecHost_Redraw can use the view kept
 * in the file's one shared pointer. The two text readers at the end stand apart from this and work
 * on SDCC's map and qbsim's trace.
 */
#include "exec_host.h"

#include "driver/agdi.h"
#include "driver/host_records.h"
#include "driver/ice/link_binding.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>

namespace {

RegViewHeader *registerView = nullptr;

// Lets another thread stop a run: it posts the stop button's message to the window, and the stop
// request is made from here while AG_GoStep is still running.
intptr_t onMessage(void *, uint32_t message, uintptr_t first, intptr_t) {
    if (message == ExecHost_Message && first == ExecHost_StopButton)
        AG_GoStep(GoStep_Stop, 0, nullptr);
    return 0;
}

void onCallback(uint32_t code, void *data) {
    if (code == HostCallback_RegisterView)
        registerView = static_cast<RegViewHeader *>(data);
}

} // namespace

platform::WindowHandle ExecHost_Start(HostBreakpoint **breakpoints) {
    platform::WindowHandle window = platform::Ui_CreateHostWindow(onMessage, nullptr);
    AG_Init(AgInit_HostWindow, window);
    AG_Init(AgInit_HostMessage, reinterpret_cast<void *>(uintptr_t{ExecHost_Message}));
    AG_Init(AgInit_HostCallback, reinterpret_cast<void *>(onCallback));
    AG_Init(AgInit_BreakList, breakpoints);
    return window;
}

bool ExecHost_Connect(const std::string &device) {
    // The options below name port 3, so this variable must hold the device before the connect.
    setenv("SERLINK_COM3", device.c_str(), 1);
    // Static, so the record whose address the driver is given outlives this call.
    static uint8_t record[4096];
    std::strcpy(reinterpret_cast<char *>(record) + TargetRecord_OptionText, "-S3 -B115200");
    EnumUv351(record, EnumUv351_TargetRecord);
    return AG_Init(AgInit_Connect, nullptr) == 0;
}

void ExecHost_Disconnect() {
    AG_Init(AgInit_EndSession, nullptr);
    Link_Entry().Close_Port();
}

RegViewHeader *ExecHost_RegisterView() { return registerView; }

// Needs a view already delivered through the callback. The whole list is refreshed first, then
// each item is formatted singly, as a redraw would.
void ExecHost_Redraw() {
    registerView->Format(registerView->Items, RegView_Refresh);
    for (uint32_t i = 0; i < registerView->ItemCount; ++i)
        registerView->Format(&registerView->Items[i], 0);
}

uint32_t ExecHost_HitAddress(const std::string &mapFile) {
    std::ifstream in(mapFile);
    // A line such as "C:   00000062  _hit  " gives 0x62; the closing whitespace keeps longer names
    // that begin with _hit from matching.
    const std::regex line(R"(^C:\s+([0-9A-F]{8})\s+_hit\s)");
    std::string text;
    std::smatch match;
    while (std::getline(in, text))
        if (std::regex_search(text, match, line))
            return static_cast<uint32_t>(std::stoul(match[1], nullptr, 16));
    return 0;
}

int ExecHost_TracedBytes(const std::string &trace) {
    int bytes = 0;
    std::size_t start = 0;
    while (start < trace.size()) {
        std::size_t end = trace.find('\n', start);
        // A last line without a newline is still counted.
        if (end == std::string::npos)
            end = trace.size();
        const std::string line = trace.substr(start, end - start);
        if (line.rfind("-> ", 0) == 0 || line.rfind("<- ", 0) == 0) {
            // Takes the hex pairs between the arrow and " (". For "-> 01 02 03 (" that is 8
            // characters, and (8 + 1) / 3 gives 3 bytes, the added 1 making up for the space the
            // last pair lacks.
            const std::string hex = line.substr(3, line.find(" (") - 3);
            bytes += static_cast<int>((hex.size() + 1) / 3);
        } else if (line.rfind("-- ignored byte", 0) == 0) {
            ++bytes;
        }
        start = end + 1;
    }
    return bytes;
}
