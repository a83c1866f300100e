/*
 * Tests PostWorkflowMessage end to end on the platform message queue. SetUp gives each test an
 * empty queue, a logger writing to a temporary folder that holds an empty debuglog.cfg, and a
 * window that takes ownership of each posted record. Drain dispatches what is queued so records
 * reach received_, and LogTexts reads back what the logger wrote. TearDown clears the workflow
 * target and the log target before resetting the queue, so nothing later posts to this fixture's
 * window.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/WorkflowMessage.h"
#include "log/Log.h"
#include "platform/Files.h"
#include "platform/MessageQueue.h"
#include "tests/support/LogFileLines.h"
#include "tests/support/TempDir.h"

namespace {

using namespace app;
using logging::Logger;
using logging::SetLogTarget;

class WorkflowMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetMessageQueue();
        platform::WriteFileAtomically(dir_ / "debuglog.cfg", "");
        logger_ = std::make_unique<Logger>(dir_.path());
        SetLogTarget(logger_.get());
        window_ = platform::RegisterWindow(
            [this](platform::HWND, uint32_t msg, platform::WPARAM wp, platform::LPARAM lp) {
                // Only this message with the ownership marker carries a heap record in lp. The
                // unique_ptr deletes it once the record is copied, so each dispatched record is
                // freed exactly once.
                if (msg == WM_INSTALL_MSG && wp == kWorkflowRecordOwned) {
                    // The receiver owns the record.
                    std::unique_ptr<WorkflowMessage> record(reinterpret_cast<WorkflowMessage*>(lp));
                    received_.push_back(*record);
                }
                return platform::LRESULT{0};
            });
        // From here on, PostWorkflowMessage addresses this window with WM_INSTALL_MSG.
        SetWorkflowTarget(window_, WM_INSTALL_MSG);
    }
    void TearDown() override {
        SetWorkflowTarget(0, WM_INSTALL_MSG);
        SetLogTarget(nullptr);
        platform::ResetMessageQueue();
    }
    void Drain() {
        platform::MSG msg;
        while (platform::PeekMessage(&msg))
            platform::DispatchMessage(&msg);
    }
    std::vector<std::string> LogTexts() { return testsupport::LogFileLines(logger_->filePath()); }

    testsupport::TempDir dir_;
    std::unique_ptr<Logger> logger_;
    platform::HWND window_ = 0;
    std::vector<WorkflowMessage> received_;
};

TEST_F(WorkflowMessageTest, RecordsArriveWithTheirFieldsAndEveryCodeButProgressIsLogged) {
    // 10*65536 + 3*256 + 1 = 655360 + 768 + 1 = 656129, which is 0x0A0301 and appears as "Process
    // 656129" in the log below.
    const int32_t packed = 10 * 65536 + 3 * 256 + 1; // iOS 10.3.1
    // The arguments are code, error, type, progress and extra, as the field checks below show.
    EXPECT_TRUE(PostWorkflowMessage(DEF_MESS_SHOWFIRSTDLG, 0, 0, 0, 0));
    EXPECT_TRUE(PostWorkflowMessage(DEF_MESS_DL_BEGIN, 0, DEF_TYPE_PACKAGE, 0, 2));
    EXPECT_TRUE(PostWorkflowMessage(DEF_MESS_DL_PROCESS, 0, DEF_TYPE_PACKAGE, 40, 2));
    EXPECT_TRUE(
        PostWorkflowMessage(DEF_MESS_SHOWERRORDLG, kErrorIosVersionUnsupported, 0, packed, 0));
    Drain();
    ASSERT_EQ(received_.size(), 4u);
    EXPECT_EQ(received_[1].type, 500);
    EXPECT_EQ(received_[1].extra, 2);
    EXPECT_EQ(received_[2].code, 10303);
    EXPECT_EQ(received_[2].progress, 40);
    EXPECT_EQ(received_[3].error, 900001);
    EXPECT_EQ(received_[3].progress, 0x0A0301);
    // Four posts give three log lines because the progress post (10303) is not logged. Each line
    // carries code, type, progress and error, but not extra.
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{
                              "MESS 10101 Type 0 Process 0 Error 0",
                              "MESS 10301 Type 500 Process 0 Error 0",
                              "MESS 10107 Type 0 Process 656129 Error 900001",
                          }));
}

TEST_F(WorkflowMessageTest, ARecordThatCannotBePostedIsFreedByTheSender) {
    // The target handle still names the unregistered window, so this post fails; the next post
    // fails because there is no target at all.
    platform::UnregisterWindow(window_);
    // Under AddressSanitizer a record left behind here is reported as a leak.
    EXPECT_FALSE(PostWorkflowMessage(DEF_MESS_CLOSEALL, 0, 0, 0, 0));
    SetWorkflowTarget(0, WM_INSTALL_MSG);
    EXPECT_FALSE(PostWorkflowMessage(DEF_MESS_CLOSEALL, 0, 0, 0, 0));
    platform::MSG msg;
    EXPECT_FALSE(platform::PeekMessage(&msg)) << "nothing was queued";
    // Each of the two failed posts still writes one log line.
    EXPECT_EQ(LogTexts().size(), 2u) << "the attempt is still logged";
}

} // namespace
