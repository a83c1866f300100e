#include "app/WorkerThread.h"

#include <memory>
#include <system_error>
#include <thread>

namespace app {

bool StartWorkerThread(std::function<void()> body) {
    auto block = std::make_unique<std::function<void()>>(std::move(body));
    try {
        // The block moves to the thread, which frees it before running what it held.
        std::thread worker([block = std::move(block)]() mutable {
            std::function<void()> job = std::move(*block);
            block.reset();
            job();
        });
        worker.detach();
        return true;
    } catch (const std::system_error&) {
        return false; // the block went with the thread object that could not start
    }
}

} // namespace app
