/*
 * Runs the debug adapter as a process: Dap_Main reads the options, loads the driver, takes over
 * the standard streams and calls serve. A detached thread turns input into requests and queues
 * them, while the calling thread takes them off the queue and runs their handlers, so input is
 * still read during a long request. Both threads send through the one protocol object, whose
 * writer logs each message and then writes it. The log has to be opened before the reading thread
 * starts, because Write tests file_ outside the lock.
 */
#include "host/dap/dap_main.h"

#include "host/dap/adapter.h"
#include "host/dap/framing.h"
#include "host/dap/streams.h"
#include "host/driver_library.h"
#include "host/interrupt.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace dap {

namespace {

// Every message both ways, for --log; nothing when no file was given.
class MessageLog {
  public:
    bool Open(const std::string &file) {
        file_ = std::fopen(file.c_str(), "a");
        return file_ != nullptr;
    }
    void Write(const char *direction, const std::string &text) {
        if (!file_)
            return;
        // Both threads log. For outgoing messages this lock is taken inside the protocol's own;
        // nothing sends while holding it, so the two cannot deadlock.
        std::lock_guard guard(lock_);
        std::fprintf(file_, "%s %s\n", direction, text.c_str());
        std::fflush(file_);
    }

  private:
    std::mutex lock_;
    FILE *file_ = nullptr;
};

// Requests from the reading thread to the one that owns the session.
class RequestQueue {
  public:
    void Push(Json request) {
        std::lock_guard guard(lock_);
        requests_.push_back(std::move(request));
        ready_.notify_one();
    }
    void Close() {
        std::lock_guard guard(lock_);
        closed_ = true;
        ready_.notify_one();
    }
    // False once the input has ended and every request was taken.
    bool Pop(Json *request) {
        std::unique_lock guard(lock_);
        // Close does not discard requests: those pushed before it are still handed out, and Pop
        // returns false when the queue is empty as well.
        ready_.wait(guard, [this] { return closed_ || !requests_.empty(); });
        if (requests_.empty())
            return false;
        *request = std::move(requests_.front());
        requests_.pop_front();
        return true;
    }

  private:
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<Json> requests_;
    bool closed_ = false;
};

// Lives until the process ends: the reading thread may still be in a read when it does.
MessageLog messageLog;
RequestQueue queue;
Protocol protocol([](const std::string &bytes) {
    // The log gets the body alone, from just past the four characters that end the header
    // Framing_Encode wrote.
    messageLog.Write("->", bytes.substr(bytes.find("\r\n\r\n") + 4));
    Streams_Write(bytes);
});

// The reading thread: requests go to the queue, except that a pause (and an end) must reach
// a run under way at once, as Ctrl-C does at the prompt.
void readRequests() {
    FrameReader reader;
    char buffer[4096];
    for (;;) {
        const size_t count = Streams_Read(buffer, sizeof buffer);
        if (count == 0)
            break;
        reader.Feed(buffer, count);
        std::string body, error;
        // One read may bring several messages or a piece of one, so the reader is drained before
        // the next blocking read; an incomplete message stays in it.
        for (;;) {
            const FrameReader::Result result = reader.Next(&body, &error);
            if (result == FrameReader::Result::NeedMore)
                break;
            Json request;
            if (result == FrameReader::Result::BadHeader ||
                !Protocol_ParseRequest(body, &request, &error)) {
                messageLog.Write("!!", error);
                protocol.Event("output", {{"category", "stderr"},
                                          {"output", "qbhost dap: ignored " + error + "\n"}});
                continue;
            }
            messageLog.Write("<-", body);
            const std::string command = request["command"];
            // A pause that stopped a run is answered here, since the session's thread is busy with
            // that run. If there was nothing to stop, it is queued like other requests.
            if (command == "pause" && Interrupt_RequestStop()) {
                protocol.Respond(request);
                continue;
            }
            // These stop a run but are queued as well, so that the session's thread gets to handle
            // them once the run returns.
            if (command == "disconnect" || command == "terminate")
                Interrupt_RequestStop();
            queue.Push(std::move(request));
        }
    }
    // The input has ended: a run under way is stopped first, so that the session's thread returns
    // to Pop and finds the queue closed.
    Interrupt_RequestStop();
    queue.Close();
}

int serve(const DriverEntryPoints &driver) {
    Adapter adapter(driver, protocol);
    RequestTable table;
    adapter.AddHandlers(table);
    std::thread(readRequests).detach();
    Json request;
    // Ended is tested before Pop, which would otherwise block for a request that may not come
    // after the session's end.
    while (!adapter.Ended() && queue.Pop(&request)) {
        adapter.BeginRequest(request["command"]);
        table.Dispatch(request, protocol);
        adapter.SendPrinted();
    }
    adapter.End();
    adapter.SendPrinted();
    return 0;
}

} // namespace

} // namespace dap

int Dap_Main(const std::vector<std::string> &arguments) {
    std::string driverFile = DriverLibrary_DefaultFile;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // Both options take a value, so a known option in last place is an error too, with its own
        // wording.
        const bool valued = arguments[i] == "--log" || arguments[i] == "--driver";
        if (!valued || i + 1 == arguments.size()) {
            std::fprintf(stderr,
                         "qbhost: dap: %s '%s'\nusage: qbhost dap [--log FILE] "
                         "[--driver FILE]\n",
                         valued ? "missing the value of" : "unknown argument",
                         arguments[i].c_str());
            return 2;
        }
        // Steps over the value, which leaves the option itself at i - 1.
        const std::string &value = arguments[++i];
        if (arguments[i - 1] == "--driver")
            driverFile = value;
        else if (!dap::messageLog.Open(value)) {
            std::fprintf(stderr, "qbhost: dap: cannot open the log %s\n", value.c_str());
            return 1;
        }
    }
    DriverEntryPoints driver{};
    std::string error;
    platform::Lib *library = DriverLibrary_Load(driverFile, &driver, &error);
    if (!library) {
        std::fprintf(stderr, "qbhost: dap: %s\n", error.c_str());
        return 1;
    }
    platform::Ui_CaptureLibraryMessageBoxes(reinterpret_cast<const void *>(driver.AG_Init));
    if (!dap::Streams_Take(&error)) {
        std::fprintf(stderr, "qbhost: dap: %s\n", error.c_str());
        return 1;
    }
    const int status = dap::serve(driver);
    // The library goes last: the adapter that uses the driver's entry points was destroyed when
    // serve returned.
    platform::Lib_Free(library);
    return status;
}
