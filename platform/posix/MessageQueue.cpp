// The POSIX side of the message queue: the user-interface thread waits in poll on a wake-up pipe
// and the display backends' descriptors; SIGINT and SIGTERM become a quit message. The queue's
// rules are shared (common/QueueCore.cpp).
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/common/QueueCore.h"
#include "platform/window/QueueLinks.h"

namespace platform {

namespace {

struct PosixQueue : queue::State {
    int wakeRead = -1;
    int wakeWrite = -1;

    PosixQueue() {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            wakeRead = fds[0];
            wakeWrite = fds[1];
        }
    }
};

PosixQueue& TheQueue() {
    // Leaked on purpose: worker threads may still post while static destructors run at exit.
    static PosixQueue* queue = new PosixQueue;
    return *queue;
}

volatile sig_atomic_t gTerminationSignalled = 0;
int gTerminationExitCode = 0;
int gSignalWakeFd = -1;

void OnTerminationSignal(int) {
    gTerminationSignalled = 1;
    if (gSignalWakeFd >= 0) {
        char b = 2;
        [[maybe_unused]] ssize_t n = write(gSignalWakeFd, &b, 1); // async-signal-safe
    }
}

} // namespace

namespace queue {

State& TheState() {
    return TheQueue();
}

void Wake() {
    const PosixQueue& q = TheQueue();
    if (q.wakeWrite >= 0) {
        char b = 1;
        [[maybe_unused]] ssize_t n = write(q.wakeWrite, &b, 1); // a full pipe already wakes
    }
}

HWND MakeHandle(uint32_t serial) {
    // The process id in the upper half makes the handle name its process (WindowService.h).
    return (static_cast<HWND>(getpid()) << 32) | serial;
}

bool TerminationPending() {
    return gTerminationSignalled != 0;
}

bool TakeTermination(int* exitCode) {
    if (!gTerminationSignalled)
        return false;
    gTerminationSignalled = 0;
    *exitCode = gTerminationExitCode;
    return true;
}

void ClearTermination() {
    gTerminationSignalled = 0;
}

// Waits for a wake-up, an event source or the next timer, then pumps what is ready.
void WaitAndPump(int timeoutMs) {
    PosixQueue& q = TheQueue();
    std::vector<EventSource*> sources;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        sources = q.sources;
    }
    // Events a source has already read in (an X connection buffers them) are pumped without
    // waiting: the descriptor would not tell about them.
    for (auto* s : sources) {
        if (s->Pending()) {
            s->Pump();
            return;
        }
    }
    std::vector<pollfd> fds;
    fds.push_back(pollfd{q.wakeRead, POLLIN, 0});
    for (auto* s : sources)
        fds.push_back(pollfd{s->Descriptor(), POLLIN, 0});
    int n = poll(fds.data(), fds.size(), timeoutMs);
    if (n <= 0)
        return;
    if (fds[0].revents) {
        char drain[64];
        while (read(q.wakeRead, drain, sizeof drain) > 0) {
        }
    }
    for (size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents)
            sources[i - 1]->Pump();
}

} // namespace queue

namespace window {

bool AnySourcePending() {
    std::vector<EventSource*> sources;
    {
        PosixQueue& q = TheQueue();
        std::lock_guard<std::mutex> guard(q.lock);
        sources = q.sources;
    }
    for (auto* s : sources)
        if (s->Pending())
            return true;
    return false;
}

} // namespace window

void QuitOnTerminationSignals(int exitCode) {
    gTerminationExitCode = exitCode;
    gSignalWakeFd = TheQueue().wakeWrite;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace platform
