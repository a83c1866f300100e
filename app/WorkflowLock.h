#pragma once
// The workflow's critical sections: a re-entrant mutex paired with a "held" byte and the owner's
// thread id. The byte and the id are for diagnosis only (a debugger or a log line shows who holds
// a lock); nothing decides on them.
#include <atomic>
#include <mutex>
#include <thread>

namespace app {

class WorkflowLock {
public:
    void Enter() {
        mutex_.lock();
        if (depth_++ == 0) {
            owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
            held_.store(1, std::memory_order_relaxed);
        }
    }
    void Leave() {
        // Cleared before the mutex is released, so a thread entering next never has its own
        // marks overwritten by the one leaving.
        if (--depth_ == 0) {
            held_.store(0, std::memory_order_relaxed);
            owner_.store(std::thread::id(), std::memory_order_relaxed);
        }
        mutex_.unlock();
    }

    // Diagnosis: whether some thread holds the lock, and which.
    bool held() const { return held_.load(std::memory_order_relaxed) != 0; }
    std::thread::id owner() const { return owner_.load(std::memory_order_relaxed); }

private:
    // Re-entrant: the device callbacks call overridable handlers with the device lock held, and a
    // handler may look a device up again on the same thread.
    std::recursive_mutex mutex_;
    int depth_ = 0; // written only by the thread holding mutex_
    std::atomic<unsigned char> held_{0};
    std::atomic<std::thread::id> owner_{};
};

// Holds a WorkflowLock for one scope.
class WorkflowLockGuard {
public:
    explicit WorkflowLockGuard(WorkflowLock& lock) : lock_(lock) { lock_.Enter(); }
    ~WorkflowLockGuard() { lock_.Leave(); }
    WorkflowLockGuard(const WorkflowLockGuard&) = delete;
    WorkflowLockGuard& operator=(const WorkflowLockGuard&) = delete;

private:
    WorkflowLock& lock_;
};

} // namespace app
