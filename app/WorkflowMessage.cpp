#include "app/WorkflowMessage.h"

#include <atomic>

#include "log/Log.h"
#include "platform/Clock.h"
#include "platform/MessageQueue.h"

namespace app {

namespace {
// Set once on the main thread before workers start, read by every worker: atomics suffice.
std::atomic<platform::HWND> gTargetWindow{0};
std::atomic<uint32_t> gTargetMessage{WM_INSTALL_MSG};
} // namespace

void SetWorkflowTarget(platform::HWND window, uint32_t messageId) {
    gTargetMessage.store(messageId);
    gTargetWindow.store(window);
}

platform::HWND WorkflowTargetWindow() {
    return gTargetWindow.load();
}

bool PostWorkflowMessage(int32_t code, int32_t error, int32_t type, int32_t progress,
                         int32_t extra) {
    auto* record = new WorkflowMessage{code, error, type, progress, extra};
    if (code != DEF_MESS_DL_PROCESS)
        logging::Log("MESS %d Type %d Process %d Error %d", code, type, progress, error);
    platform::HWND window = gTargetWindow.load();
    // Window 0 would make a thread message that no receiver frees: treat it as a failed post.
    bool posted =
        window != 0 && platform::PostMessage(window, gTargetMessage.load(), kWorkflowRecordOwned,
                                             reinterpret_cast<platform::LPARAM>(record));
    if (!posted)
        delete record; // never handed over: the sender still owns it
    if (code == DEF_MESS_DL_PROCESS)
        platform::Sleep(1);
    return posted;
}

} // namespace app
