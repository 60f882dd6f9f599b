#include "host/interrupt.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

void Interrupt_StartWatcher() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    // Blocked here, and so in every thread started later: only the watcher takes it.
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
    std::thread([interrupt] {
        for (;;) {
            int signal = 0;
            if (sigwait(&interrupt, &signal) == 0)
                Interrupt_Arrived();
        }
    }).detach();
}
