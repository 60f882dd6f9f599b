// One command exchange: send a request frame, wait for the reply the command's rule
// accepts, hand back the reply data.
#pragma once

#include <cstdint>

namespace serlink {

constexpr uint32_t CallerWaitMs = 500;
constexpr uint32_t WorkerWaitMs = 3000;
constexpr uint32_t ReleasePauseMs = 10;
constexpr uint8_t ReleaseCommand = 49; // answered by nothing the link waits for

// Where request frames go: the port in the library, a recorder in tests.
using RequestSender = bool (*)(const uint8_t *bytes, int length);
void Exchange_SetSender(RequestSender sender);

bool Exchange_Run(uint8_t command, const uint8_t *request, int requestLength, int replyLength,
                  int copyFlag, uint8_t *replyData);

// The open port's worker thread, woken per exchange; without it each exchange starts a
// thread of its own. Started by opening the port, never under the loader lock; stopped by
// closing it, by a flag handshake and without waiting for the thread's exit.
bool Exchange_StartWorker();
void Exchange_StopWorker();

// Waits, at most as long as a worker waits for its reply, until no worker runs: a worker
// uses the link's state and code, so the link must not close or unload under it. Only the
// busy flag is awaited, never the thread's exit (unload runs under the loader lock); a
// worker the system has already ended (at process exit) is told by a look at its handle.
void Exchange_AwaitWorker();

// Copies up to the eight bytes of the reply data area.
uint8_t *Exchange_ReadReplyData(uint8_t *destination, int length);

} // namespace serlink
