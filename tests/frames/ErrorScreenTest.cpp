// Every error screen and the lock screen, opened by the records the workflow posts and worked by
// clicks on their buttons.
#include <gtest/gtest.h>

#include "frames/ErrorFrame.h"
#include "frames/FrameTexts.h"
#include "frames/MessageFrame.h"
#include "platform/Window.h"
#include "tests/frames/FrameWorld.h"

namespace {

using namespace frametest;
using app::WorkflowMessage;

// Kept as a function, not a stored handle, so tests fetch the handle through ui.Get once the frame
// exists.
platform::HWND Main() {
    return frames::MainWindow();
}

// One expected screen: the record to post, the expected text of label 1004, the one control among
// 1018, 1020, 1022, 1009 and 1010 that must be visible, and whether the separator 1008 shows.
struct ScreenCase {
    WorkflowMessage record;
    std::u16string_view text;
    int shown; // the button or picture beside the message; 0 for none
    bool separator;
};

// Rows with the same error code but different third or fourth fields expect different texts, so
// those fields take part in choosing the screen; the 10315 row shows that another record code
// opens an error screen too.
const ScreenCase kScreens[] = {
    {{10107, 900001, 0, 0x50100, 0}, u"您的iPhone系统版本过低，无法完成安装！", 1018, true},
    {{10107, 900001, 0, 0x50101, 0}, u"您的iPhone系统版本目前暂不支持，敬请期待！", 1018, true},
    {{10107, 900003, 0, 0, 0},
     u"未检测到您的iPhone，请使用数据线连接\niPhone后，继续安装！",
     1009,
     false},
    {{10107, 900005, 0, 0, 0}, frames::kTextAlreadyInstalled, 1022, true},
    {{10107, 900007, 0, 0, 0}, u"苹果驱动安装失败，请点击“重试”尝试重新安装。", 1020, true},
    {{10107, 900009, 0, 0, 0}, u"抱歉，该增强功能暂只支持iPhone设备！", 1018, true},
    {{10107, 900101, 200, 0, 0}, frames::kTextCoreInstall, 1020, true},
    {{10107, 900101, 100, 0, 0}, frames::kTextDriverDownload, 1020, true},
    {{10107, 900103, 200, 0, 0}, frames::kTextCoreInstall, 1020, true},
    {{10107, 900103, 300, 0, 0}, frames::kTextDriverDownload, 1020, true},
    {{10107, 900105, 0, 0, 0}, frames::kTextCoreInstall, 1020, true},
    {{10107, 900107, 100, 0, 0}, u"网络不稳定，数据下载失败，点击“重试”后，继续安装。", 1020, true},
    {{10107, 900109, 100, 0, 0}, u"请您关闭正在运行中的iTunes程序，继续安装！", 1010, false},
    {{10315, 5, 200, 0, 0}, frames::kTextCoreInstall, 1020, true}, // a failed core install
    {{10107, 123456, 0, 0, 0}, u"", 1020, true},                   // unknown: empty, retry
};

// A fresh FrameWorld per row, because Run tears the frame down and only one error screen at a time
// is checked.
TEST(ErrorScreens, EachRecordShowsItsTextAndOneControl) {
    for (const ScreenCase& c : kScreens) {
        // Several rows share an error code or text, so the code is traced into each failure
        // message.
        SCOPED_TRACE(c.record.error);
        FrameWorld world;
        world.Run([&](UiDriver& ui) {
            platform::HWND main = ui.Get<platform::HWND>(Main);
            PostRecord(main, c.record);
            // The record is handled asynchronously through the posted message, so the test waits
            // for the error window before reading it.
            ASSERT_TRUE(ui.WaitFor([] { return frames::ErrorWindow() != 0; }));
            // Controls are read inside OnUi rather than from the test thread.
            ui.OnUi([&] {
                platform::HWND w = frames::ErrorWindow();
                EXPECT_EQ(TextOf(w, 1004), c.text);
                // Checks all five ids against shown, so exactly one is visible; a row with 0 would
                // require all five hidden.
                for (int id : {1018, 1020, 1022, 1009, 1010})
                    EXPECT_EQ(Visible(w, id), id == c.shown) << id;
                EXPECT_EQ(Visible(w, 1008), c.separator);
                // Even the unknown code 123456 is kept as the current error code.
                EXPECT_EQ(frames::CurrentErrorCode(), c.record.error);
            });
        });
    }
}

// What each button does.
TEST(ErrorScreens, ButtonsFinishRetryOrRestartTheQuery) {
    // Each row expects exactly one outcome: the program ends, the first phase restarts, or the
    // catalogue query is repeated.
    const struct {
        WorkflowMessage record;
        bool ends;           // the program quits
        bool deviceInstall;  // the first phase starts again from step 1
        bool catalogueQuery; // the catalogue query starts again
    } cases[] = {
        {{10107, 900001, 0, 0x40000, 0}, true, false, false},
        {{10107, 900005, 0, 0, 0}, true, false, false},
        {{10107, 900009, 0, 0, 0}, true, false, false},
        {{10107, 900007, 0, 0, 0}, false, true, false},
        {{10107, 900103, 500, 0, 0}, false, true, false},
        {{10107, 900107, 100, 0, 0}, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.error);
        FrameWorld world;
        // Stays true if the script stops before it reads the loop state.
        bool ended = true;
        world.Run([&](UiDriver& ui) {
            platform::HWND main = ui.Get<platform::HWND>(Main);
            // Step 2 with a completed item, so a restart at step 1 shows.
            ui.OnUi([] {
                // Step 2 with one done item lets a restart be seen as step 1 with an empty list.
                frames::SetStep(2);
                frames::AddDoneItem(u"x");
            });
            PostRecord(main, c.record);
            ASSERT_TRUE(ui.WaitFor([] { return frames::ErrorWindow() != 0; }));
            platform::HWND error = ui.Get<platform::HWND>(frames::ErrorWindow);
            // The error frame's single button, at client point (176, 195) from FramePoints.
            ui.ClickInWindow(error, kErrorButtonX, kErrorButtonY);
            // The frame closes; finishing also ends the program's loop.
            bool closed = ui.WaitFor([] { return frames::ErrorWindow() == 0; });
            ended = ui.loopEnded();
            ASSERT_TRUE(closed || ended);
            if (!ended) {
                ui.OnUi([&] {
                    const frames::MainFrameState& s = frames::GetMainFrameState();
                    // A retry is expected to go back to step 1 and call startDeviceInstall once; a
                    // repeated query leaves step 2 and the done item alone.
                    EXPECT_EQ(s.step, c.deviceInstall ? 1 : 2);
                    EXPECT_EQ(s.doneItems.empty(), c.deviceInstall);
                    EXPECT_EQ(world.calls().deviceInstalls.size(), c.deviceInstall ? 1u : 0u);
                    EXPECT_EQ(world.calls().catalogueQueries, c.catalogueQuery ? 1 : 0);
                });
            }
        });
        // Checked outside Run, since the loop may have ended inside it.
        EXPECT_EQ(ended, c.ends);
    }
}

// The screens without a button close when their condition goes away.
TEST(ErrorScreens, DisconnectedAndLockScreensCloseByThemselves) {
    // Each row pairs the record that opens a screen without a button with the record that should
    // close it; 10123 closes both kinds, while a 10151 with type 5 closes only the lock screen.
    const struct {
        WorkflowMessage open;
        WorkflowMessage over;
        std::u16string_view text;
    } cases[] = {
        {{10107, 900003, 0, 0, 0}, {10123, 0, 0, 0, 0}, frames::kTextNotDetected},
        {{10103, 0, 0, 0, 0}, {10151, 0, 5, 0, 0}, frames::kLockMessage},
        {{10103, 0, 0, 0, 0}, {10123, 0, 0, 0, 0}, frames::kLockMessage},
    };
    for (const auto& c : cases) {
        FrameWorld world;
        world.Run([&](UiDriver& ui) {
            platform::HWND main = ui.Get<platform::HWND>(Main);
            PostRecord(main, c.open);
            ASSERT_TRUE(ui.WaitFor([] { return frames::ErrorWindow() != 0; }));
            EXPECT_EQ(ui.Get<std::u16string>([] { return TextOf(frames::ErrorWindow(), 1004); }),
                      c.text);
            PostRecord(main, c.over);
            // Nothing is clicked: the second record alone must close the frame.
            EXPECT_TRUE(ui.WaitFor([] { return frames::ErrorWindow() == 0; }));
        });
    }
}

// A burst of error records shows the last one, in one frame.
TEST(ErrorScreens, ABurstShowsTheLastInOneFrame) {
    FrameWorld world;
    world.Run([&](UiDriver& ui) {
        platform::HWND main = ui.Get<platform::HWND>(Main);
        // Both records are posted from inside OnUi, so the second is queued before the frame has
        // handled the first.
        ui.OnUi([main] {
            PostRecord(main, {10107, 900007, 0, 0, 0});
            PostRecord(main, {10107, 900105, 0, 0, 0});
        });
        // The later record of the burst must be the one shown.
        ASSERT_TRUE(ui.WaitFor([] { return frames::CurrentErrorCode() == 900105; }));
        PostRecord(main, {10107, 900101, 100, 0, 0});
        ASSERT_TRUE(ui.WaitFor([] { return frames::CurrentErrorCode() == 900101; }));
        // Error frames are the 353 x 238 windows owned by the main window.
        int open = ui.Get<int>([] {
            // Error frames are found by owner and size; each bool match adds 1 to n.
            int n = 0;
            for (platform::HWND w : platform::GetWindowsInZOrder()) {
                platform::RECT r{};
                platform::GetWindowRect(w, &r);
                n += platform::GetOwner(w) == frames::MainWindow() && r.right - r.left == 353 &&
                     r.bottom - r.top == 238;
            }
            return n;
        });
        // After three error records there is still only one error frame.
        EXPECT_EQ(open, 1);
        EXPECT_TRUE(ui.Get<bool>([] { return platform::IsWindow(frames::ErrorWindow()); }));
    });
}

// Close on an error frame: cancel brings it back where it was (also once the hand-off began,
// which then runs again); OK ends the program.
TEST(CloseConfirmation, CancelPutsTheErrorFrameBackAndOkEnds) {
    // With handOff the 10105 record first starts the PC workflow, so cancelling must also run that
    // workflow a second time.
    for (bool handOff : {false, true}) {
        SCOPED_TRACE(handOff);
        FrameWorld world;
        int rc = world.Run([&](UiDriver& ui) {
            platform::HWND main = ui.Get<platform::HWND>(Main);
            if (handOff) {
                PostRecord(main, {10105, 0, 0, 0, 0});
                ASSERT_TRUE(ui.WaitFor([&] { return world.calls().pcWorkflows == 1; }));
            }
            PostRecord(main, {10107, 900007, 0, 0, 0});
            ASSERT_TRUE(ui.WaitFor([] { return frames::ErrorWindow() != 0; }));
            platform::HWND error = ui.Get<platform::HWND>(frames::ErrorWindow);
            platform::RECT before = ui.WindowRect(error);
            // Control 1011 of the error frame, clicked at its screen centre, opens the close
            // confirmation.
            ui.ClickAt(ui.Get<platform::POINT>([error] { return CentreOf(error, 1011); }));
            ASSERT_TRUE(ui.WaitFor(frames::IsCloseConfirmationOpen));
            // While the confirmation is open the error frame is moved to kParkedPosition.
            EXPECT_EQ(ui.WindowRect(error).left, frames::kParkedPosition) << "parked meanwhile";
            platform::HWND confirm = ui.Get<platform::HWND>(frames::CloseConfirmationWindow);
            ui.ClickInWindow(confirm, kConfirmCancelX, kConfirmCancelY);
            ASSERT_TRUE(ui.WaitFor([] { return !frames::IsCloseConfirmationOpen(); }));
            platform::RECT after = ui.WindowRect(error);
            // Cancel must put the error frame back at exactly its earlier top-left.
            EXPECT_EQ(after.left, before.left);
            EXPECT_EQ(after.top, before.top);
            // Read through ui.Get because the call log is only touched on the user-interface
            // thread.
            EXPECT_EQ(ui.Get<int>([&] { return world.calls().pcWorkflows; }), handOff ? 2 : 0);
            // The main window takes clicks again once the error frame is gone... and this time OK.
            ui.ClickAt(ui.Get<platform::POINT>([error] { return CentreOf(error, 1011); }));
            ASSERT_TRUE(ui.WaitFor(frames::IsCloseConfirmationOpen));
            confirm = ui.Get<platform::HWND>(frames::CloseConfirmationWindow);
            ui.ClickInWindow(confirm, kConfirmOkX, kConfirmOkY);
            // A condition that never holds turns WaitFor into a five-second pause, giving the loop
            // time to end after OK; rc is then expected to be 0.
            ui.WaitFor([] { return false; }, 5000);
        });
        EXPECT_EQ(rc, 0);
    }
}

} // namespace
