/*
 * Hands lines from a detached reader thread to the caller of LineInput_Next through a queue under
 * one mutex and one condition variable. The plain reader queues lines as they come, while the
 * prompting one waits until LineInput_Next sets Wanted. A quit request ends the wait even if the
 * reader is still blocked in its read.
 */
#include "host/line_input.h"

#include "host/interrupt.h"
#include "host/prompt.h"

#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

struct InputState {
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<std::string> Lines;
    bool Ended = false;
    bool Prompting = false; // lines are read one at a time, when asked for
    bool Wanted = false;
};

// Never freed: the reader thread may use it until the process ends.
InputState *state = new InputState;

// Without the lock, the notification could fall between a waiter's check of its condition and its
// sleep, and be lost.
void wake() {
    std::lock_guard guard(state->Lock);
    state->Changed.notify_all();
}

} // namespace

void LineInput_Start() {
    Interrupt_OnQuit(wake);
    std::thread([] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::lock_guard guard(state->Lock);
            state->Lines.push_back(line);
            state->Changed.notify_all();
        }
        std::lock_guard guard(state->Lock);
        state->Ended = true;
        state->Changed.notify_all();
    }).detach();
}

void LineInput_StartPrompt(const char *prompt) {
    Interrupt_OnQuit(wake);
    state->Prompting = true;
    std::thread([prompt] {
        for (;;) {
            {
                std::unique_lock guard(state->Lock);
                state->Changed.wait(guard, [] { return state->Wanted; });
                // Cleared before the read, so that one request brings one line.
                state->Wanted = false;
            }
            std::string line;
            // Read without the lock, so that LineInput_Next can still return on a quit while the
            // prompt is open.
            const bool read = Prompt_ReadLine(prompt, &line);
            std::lock_guard guard(state->Lock);
            if (!read) {
                state->Ended = true;
                state->Changed.notify_all();
                return;
            }
            state->Lines.push_back(line);
            state->Changed.notify_all();
        }
    }).detach();
}

bool LineInput_Next(std::string *line) {
    std::unique_lock guard(state->Lock);
    // No prompt is asked for while a line is queued or after the end of the input.
    if (state->Prompting && state->Lines.empty() && !state->Ended) {
        state->Wanted = true;
        state->Changed.notify_all();
    }
    state->Changed.wait(
        guard, [] { return !state->Lines.empty() || state->Ended || Interrupt_QuitRequested(); });
    // A quit discards queued lines, whereas after the end of the input they are still handed out
    // first.
    if (Interrupt_QuitRequested() || state->Lines.empty())
        return false;
    *line = std::move(state->Lines.front());
    state->Lines.pop_front();
    return true;
}
