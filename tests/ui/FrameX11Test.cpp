// A frame on a real X server (a private Xvfb): it appears from a test layout, and a click that
// goes through the server's own input path reaches its button and the frame procedure.
#include <gtest/gtest.h>

#include "platform/Automation.h"
#include "platform/Display.h"
#include "platform/MessageQueue.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "tests/support/XvfbServer.h"
#include "tests/ui/TestSkin.h"
#include "ui/builders/ControlBuilders.h"

namespace {

// Timer id of the test's deadline: the frame procedure turns a WM_TIMER carrying it into timedOut,
// which stops runUntil.
constexpr platform::WPARAM kWatchdog = 0xD0D1;

TEST(FrameOnX11, ClickOnItsButtonDeliversACommandToTheFrameProcedure) {
    testsupport::XvfbServer server;
    // A missing binary skips the test; a binary that is present but yields no display name fails
    // it.
    if (!server.available())
        GTEST_SKIP() << "no Xvfb binary";
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    uitest::TestSkin skin(false);
    platform::DisplayOptions options;
    options.displayName = server.display();
    ASSERT_EQ(platform::OpenDisplay(options), platform::DisplayKind::X11);

    skin.AddImage("back.png", uitest::Solid(120, 80, 0xFFF0F0F0u));
    skin.AddImage("button.png", uitest::Solid(40, 20, 0xFFC0392Bu));
    // The frame is 120 x 80 at screen (200, 150), and control 7 sits at (30, 40) inside it with a
    // 40 x 20 image.
    skin.AddLayout("f.dat", platform::Utf8ToUtf16(
                                "[Frame]\r\nWidth=120\r\nHeight=80\r\nleft=200\r\ntop=150\r\n"
                                "image=" +
                                skin.folder() +
                                "/back.png\r\n"
                                "[7]\r\nx=30\r\ny=40\r\nimage=" +
                                skin.folder() + "/button.png\r\n"));
    skin.Install();
    bool timedOut = false;
    std::vector<uitest::Message> commands;
    // The procedure records each WM_COMMAND, and the init callback creates the image button for
    // section [7] while the frame is being built.
    const platform::HWND window = ui::CreateFrameWindow(
        0, skin.Path("f.dat"),
        [&](platform::HWND w, std::uint32_t m, platform::WPARAM wp, platform::LPARAM lp) {
            if (m == platform::WM_TIMER && wp == kWatchdog)
                timedOut = true;
            if (m == platform::WM_COMMAND)
                commands.push_back({w, m, wp, lp});
            return platform::DefWindowProc(w, m, wp, lp);
        },
        [&](ui::SkinFrame* frame) { ui::CreateImageButton(frame, skin.Path("f.dat"), 7); }, -1, -1,
        0, 0);
    ASSERT_NE(window, 0u);
    // The deadline of the whole test: a timer, not a sleep.
    platform::SetTimer(window, kWatchdog, 10000);
    // Pumps messages until `done` holds, the deadline timer fires or GetMessage reports a quit;
    // returning done() makes a timeout come back as false.
    auto runUntil = [&](auto done) {
        platform::MSG msg;
        while (!done() && !timedOut && platform::GetMessage(&msg)) {
            platform::TranslateMessage(&msg);
            platform::DispatchMessage(&msg);
        }
        return done();
    };
    // The click is injected only once the window is visible, so that it lands on the frame rather
    // than on whatever lay beneath.
    ASSERT_TRUE(runUntil([&] { return platform::IsWindowVisible(window); }));
    platform::DispatchPending();
    // Screen (240, 200) minus the frame origin (200, 150) is (40, 50), which is (10, 10) inside
    // the button spanning x 30..69 and y 40..59.
    ASSERT_TRUE(platform::InjectClick({200 + 40, 150 + 50}));
    ASSERT_TRUE(runUntil([&] { return !commands.empty(); }));
    // The low word carries the id from section [7]; the high word carries the notification code,
    // expected as 3.
    EXPECT_EQ(platform::LOWORD(commands[0].wParam), 7u);
    EXPECT_EQ(platform::HIWORD(commands[0].wParam), 3u);
    ui::DestroyFrame(window);
    platform::CloseDisplay();
}

} // namespace
