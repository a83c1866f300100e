#include "app/WorkflowPause.h"

#include <atomic>

#include "platform/Clock.h"

namespace app {

namespace {
// Set by tests before workers start and read by every worker: an atomic pointer suffices.
std::atomic<PauseFunction> gPause{nullptr};
} // namespace

void WorkflowPause(uint32_t milliseconds) {
    if (PauseFunction pause = gPause.load())
        pause(milliseconds);
    else
        platform::Sleep(milliseconds);
}

void SetWorkflowPause(PauseFunction pause) {
    gPause.store(pause);
}

} // namespace app
