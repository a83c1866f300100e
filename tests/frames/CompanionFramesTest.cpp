// The setting frame, the host-window messages, the pending error while the button is held, and
// records the frame does not know.
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "frames/ErrorFrame.h"
#include "frames/FrameControls.h"
#include "frames/MainFrameState.h"
#include "frames/MessageFrame.h"
#include "frames/SettingFrame.h"
#include "platform/Automation.h"
#include "platform/Environment.h"
#include "platform/Tray.h"
#include "platform/Window.h"
#include "tests/frames/FrameWorld.h"
#include "ui/host/SkinControl.h"

namespace {

using namespace frametest;
using frames::GetMainFrameState;

platform::HWND Main() {
    return frames::MainWindow();
}

bool IsChecked(platform::HWND setting) {
    return frames::IsChecked(setting, 1001);
}

// The setting frame opens at client point (183, 25) of the main window; its box, ticked, is
// stored as today's stamp when a press outside every control closes it.
TEST(SettingFrame, TickedBoxIsStoredWhenItCloses) {
    for (bool tick : {true, false}) {
        FrameWorld world;
        world.Run([&](UiDriver& ui) {
            platform::HWND main = ui.Get<platform::HWND>(Main);
            platform::PostMessage(main, platform::WM_COMMAND, 1012, 0);
            ASSERT_TRUE(ui.WaitFor([] { return frames::SettingWindow() != 0; }));
            platform::HWND setting = ui.Get<platform::HWND>(frames::SettingWindow);
            platform::RECT m = ui.WindowRect(main), r = ui.WindowRect(setting);
            EXPECT_EQ(r.left - m.left, 183);
            EXPECT_EQ(r.top - m.top, 25);
            if (tick)
                ui.ClickAt(ui.Get<platform::POINT>([setting] { return CentreOf(setting, 1001); }));
            ASSERT_TRUE(ui.WaitFor([&] { return IsChecked(setting) == tick; }));
            // A press on the main frame's empty card.
            ui.ClickInWindow(main, 270, 230);
            ASSERT_TRUE(ui.WaitFor([] { return frames::SettingWindow() == 0; }));
        });
        EXPECT_EQ(app::IsDontRemindToday(), tick);
    }
}

// A host window that is gone takes nothing: close and restore act here.
TEST(HostWindow, QuitActsLocallyWhenTheHostIsGone) {
    FrameWorld world;
    int rc = world.Run([&](UiDriver& ui) {
        platform::HWND main = ui.Get<platform::HWND>(Main);
        // A handle of another process that does not exist.
        platform::PostMessage(main, frames::WM_INIFIRST_MSG, (platform::HWND{999999} << 32) | 5, 0);
        ASSERT_TRUE(ui.WaitFor([] { return GetMainFrameState().handedOff; }));
        platform::PostMessage(main, frames::kShowBalloonMessage, 0, 0);
        ASSERT_TRUE(ui.WaitFor([] {
            platform::TrayState t = platform::GetTrayState();
            return !t.icons.empty() && t.icons[0].balloonShown;
        }));
        ui.ClickInWindow(main, kCloseX, kCloseY);
        ASSERT_TRUE(ui.WaitFor(frames::IsCloseConfirmationOpen));
        platform::HWND confirm = ui.Get<platform::HWND>(frames::CloseConfirmationWindow);
        ui.ClickInWindow(confirm, kConfirmOkX, kConfirmOkY);
        ui.WaitFor([] { return false; }, 5000);
    });
    EXPECT_EQ(rc, 0) << "the program ended by itself";
}

// Error screens wait while the left button is held.
TEST(MainFrame, ErrorWaitsWhileTheButtonIsHeld) {
    FrameWorld world;
    world.Run([&](UiDriver& ui) {
        platform::HWND main = ui.Get<platform::HWND>(Main);
        platform::RECT r = ui.WindowRect(main);
        platform::InjectPointerMove({r.left + 270, r.top + 230});
        platform::InjectButton(platform::MouseButton::Left, true);
        ASSERT_TRUE(ui.WaitFor(
            [] { return (platform::GetAsyncKeyState(platform::VK_LBUTTON) & 0x8000) != 0; }));
        PostRecord(main, {10107, 900007, 0, 0, 0});
        ASSERT_TRUE(ui.WaitFor([] { return GetMainFrameState().errorPending; }));
        // Three periods of timer 700 pass with the button down: still pending, nothing open.
        EXPECT_FALSE(ui.WaitFor([] { return frames::ErrorWindow() != 0; }, 1000));
        platform::InjectButton(platform::MouseButton::Left, false);
        EXPECT_TRUE(ui.WaitFor([] { return frames::CurrentErrorCode() == 900007; }));
    });
}

// Records with codes the frame does not act on change nothing (and are freed all the same).
TEST(MainFrame, UnknownCodesChangeNothing) {
    FrameWorld world;
    world.Run([&](UiDriver& ui) {
        platform::HWND main = ui.Get<platform::HWND>(Main);
        for (int32_t code : {10111, 10117, 10301, 99999, 0})
            PostRecord(main, {code, 900007, 1, 50, 0});
        PostRecord(main, {10151, 0, 2, 0, 0}); // an even check type
        PostRecord(main, {10151, 0, 16, 0, 0});
        ASSERT_TRUE(ui.OnUi([] {}));
        ui.OnUi([&] {
            const frames::MainFrameState& s = GetMainFrameState();
            EXPECT_EQ(s.step, 0);
            EXPECT_TRUE(s.doneItems.empty());
            EXPECT_FALSE(s.errorPending);
            EXPECT_EQ(s.progressValue, 0);
            EXPECT_EQ(TextOf(main, 1003), u"Lumora即将为您的iPhone一键安装以下功能：");
        });
    });
}

// On a system of major version 5 the "_low" layouts are used and the link sits at x 81.
TEST(MainFrame, OldSystemsUseTheLowLayouts) {
    const struct {
        const char* major;
        const char16_t* layout;
        int linkX;
    } cases[] = {{"5", u"MainFrame/VigilFrame_low.dat", 81},
                 {"6", u"MainFrame/VigilFrame.dat", 85}};
    for (const auto& c : cases) {
        platform::SetEnvironmentVariable("VIGIL_OS_MAJOR", std::string(c.major));
        FrameWorld world;
        world.Run([&](UiDriver& ui) {
            ui.OnUi([&] {
                EXPECT_EQ(GetMainFrameState().layout, c.layout);
                ui::SkinControl* link = frames::ControlOf(Main(), 1025);
                ASSERT_NE(link, nullptr);
                EXPECT_EQ(link->rect().left, c.linkX);
                EXPECT_EQ(link->rect().top, 327);
            });
        });
    }
    platform::SetEnvironmentVariable("VIGIL_OS_MAJOR", std::nullopt);
}

} // namespace
