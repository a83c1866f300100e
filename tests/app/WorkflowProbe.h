#pragma once
// What a workflow step tells the world, caught for a test: the diagnostic log pointed at a
// temporary folder, and a window that keeps every workflow record posted to it.
#include <memory>
#include <string>
#include <vector>

#include "app/WorkflowMessage.h"
#include "log/Log.h"
#include "platform/Files.h"
#include "platform/MessageQueue.h"
#include "tests/support/LogFileLines.h"
#include "tests/support/TempDir.h"

namespace testsupport {

class WorkflowProbe {
public:
    WorkflowProbe() {
        platform::ResetMessageQueue();
        platform::WriteFileAtomically(logDir_ / "debuglog.cfg", "");
        logger_ = std::make_unique<logging::Logger>(logDir_.path());
        logging::SetLogTarget(logger_.get());
        window_ = platform::RegisterWindow(
            [this](platform::HWND, uint32_t msg, platform::WPARAM wp, platform::LPARAM lp) {
                if (msg == app::WM_INSTALL_MSG && wp == app::kWorkflowRecordOwned) {
                    std::unique_ptr<app::WorkflowMessage> record(
                        reinterpret_cast<app::WorkflowMessage*>(lp));
                    records_.push_back(*record);
                }
                return platform::LRESULT{0};
            });
        app::SetWorkflowTarget(window_, app::WM_INSTALL_MSG);
    }
    ~WorkflowProbe() {
        Records(); // the receiver frees every record still queued
        app::SetWorkflowTarget(0, app::WM_INSTALL_MSG);
        logging::SetLogTarget(nullptr);
        platform::ResetMessageQueue();
    }
    WorkflowProbe(const WorkflowProbe&) = delete;
    WorkflowProbe& operator=(const WorkflowProbe&) = delete;

    platform::HWND window() const { return window_; }

    // Every record posted so far (the queue is drained on the calling thread first).
    const std::vector<app::WorkflowMessage>& Records() {
        platform::MSG msg;
        while (platform::PeekMessage(&msg))
            platform::DispatchMessage(&msg);
        return records_;
    }
    // "code/error/type" of each record except download progress, for compact expectations.
    std::vector<std::string> Codes() {
        std::vector<std::string> out;
        for (const auto& r : Records())
            if (r.code != app::DEF_MESS_DL_PROCESS)
                out.push_back(std::to_string(r.code) + "/" + std::to_string(r.error) + "/" +
                              std::to_string(r.type));
        return out;
    }
    // The text of each log line, without its time stamp.
    std::vector<std::string> LogLines() const {
        return testsupport::LogFileLines(logger_->filePath());
    }
    bool Logged(const std::string& line) const {
        for (const auto& l : LogLines())
            if (l == line)
                return true;
        return false;
    }

private:
    TempDir logDir_;
    std::unique_ptr<logging::Logger> logger_;
    platform::HWND window_ = 0;
    std::vector<app::WorkflowMessage> records_;
};

} // namespace testsupport
