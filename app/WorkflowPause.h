#pragma once
// The pauses that pace the user interface (1,000 ms after a check post, 500 ms between device
// polls). They are real in the program; tests replace them so a workflow runs at once.
#include <cstdint>

namespace app {

using PauseFunction = void (*)(uint32_t milliseconds);

// Sleeps, or calls the replacement.
void WorkflowPause(uint32_t milliseconds);
// nullptr restores the real sleep.
void SetWorkflowPause(PauseFunction pause);

} // namespace app
