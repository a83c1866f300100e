// The main frame's own behaviour: tray, restart, completed list, timers, the iTunes gate and the
// catalogue's answer, and pixel checks of the offer and checking screens.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "frames/ErrorFrame.h"
#include "frames/FrameTexts.h"
#include "frames/MainFrameState.h"
#include "frames/MenuFrame.h"
#include "platform/Automation.h"
#include "platform/Files.h"
#include "platform/MessageQueue.h"
#include "platform/Tray.h"
#include "platform/Window.h"
#include "tests/frames/FrameWorld.h"
#include "ui/host/SkinFrame.h"
#include "ui/skin/LoadSkinImage.h"

namespace {

using namespace frametest;
using frames::GetMainFrameState;

// Kept as a function so tests fetch the handle through ui.Get.
platform::HWND Main() {
    return frames::MainWindow();
}

// Minimise moves the window to kParkedPosition and shows one tray icon with the running balloon; a
// left press on that icon must restore the exact earlier top-left and hide the balloon.
TEST(Tray, MinimiseParksTheWindowAndTheIconBringsItBack) {
    FrameWorld world;
    world.Run([&](UiDriver& ui) {
        platform::HWND main = ui.Get<platform::HWND>(Main);
        platform::RECT before = ui.WindowRect(main);
        ui.ClickInWindow(main, kMinimiseX, kMinimiseY);
        ASSERT_TRUE(ui.WaitFor([&] {
            platform::RECT r{};
            platform::GetWindowRect(main, &r);
            return r.left == frames::kParkedPosition;
        }));
        platform::TrayState tray = ui.Get<platform::TrayState>(platform::GetTrayState);
        ASSERT_EQ(tray.icons.size(), 1u);
        EXPECT_TRUE(tray.icons[0].balloonShown);
        EXPECT_EQ(tray.icons[0].balloonText, frames::kRunningText);
        platform::InjectTrayClick(main, frames::kTrayIconId, platform::WM_LBUTTONDOWN);
        ASSERT_TRUE(ui.WaitFor([&] {
            platform::RECT r{};
            platform::GetWindowRect(main, &r);
            return r.left == before.left && r.top == before.top;
        }));
        EXPECT_FALSE(ui.Get<platform::TrayState>(platform::GetTrayState).icons[0].balloonShown);
    });
}

// Moves the pointer and waits until the user-interface thread has seen it: the move travels
// through the display's event source, which the loop reads after posted messages, so a tray
// click injected at once could otherwise be handled at the old position.
void MovePointerAndWait(UiDriver& ui, platform::POINT to) {
    platform::InjectPointerMove(to);
    ASSERT_TRUE(ui.WaitFor([&] { // the condition runs on the user-interface thread
        platform::POINT now{};
        return platform::GetCursorPos(&now) && now.x == to.x && now.y == to.y;
    }));
}

// The tray menu is expected with its left edge at the cursor's x and its bottom edge at the
// cursor's y, here (1500, 1000).
TEST(Tray, MenuOpensAtTheCursorClosesOnAClickOutsideAndQuits) {
    FrameWorld world;
    int rc = world.Run([&](UiDriver& ui) {
        platform::HWND main = ui.Get<platform::HWND>(Main);
        MovePointerAndWait(ui, {1500, 1000});
        platform::InjectTrayClick(main, frames::kTrayIconId, platform::WM_RBUTTONDOWN);
        ASSERT_TRUE(ui.WaitFor([] { return frames::TrayMenuWindow() != 0; }));
        platform::HWND menu = ui.Get<platform::HWND>(frames::TrayMenuWindow);
        platform::RECT r = ui.WindowRect(menu);
        EXPECT_EQ(r.left, 1500);
        EXPECT_EQ(r.bottom, 1000) << "the bottom edge at the cursor's height";
        // A click on the desktop away from every window closes it, doing nothing.
        ui.ClickAt({100, 900});
        ASSERT_TRUE(ui.WaitFor([] { return frames::TrayMenuWindow() == 0; }));
        // The main window still exists after the menu closed without a choice.
        EXPECT_NE(ui.Get<platform::HWND>(Main), 0u);
        // Again, and "退出" (the second row) ends the program.
        MovePointerAndWait(ui, {1500, 1000});
        platform::InjectTrayClick(main, frames::kTrayIconId, platform::WM_RBUTTONDOWN);
        ASSERT_TRUE(ui.WaitFor([] { return frames::TrayMenuWindow() != 0; }));
        menu = ui.Get<platform::HWND>(frames::TrayMenuWindow);
        ui.ClickInWindow(menu, 6 + 60, 34 + 13);
        // A five-second pause in which choosing the quit row ends the loop; rc must then be 0.
        ui.WaitFor([] { return false; }, 5000);
    });
    EXPECT_EQ(rc, 0);
}

// Record 10115 is expected to reset to step 1 with an empty list, call startDeviceInstall with
// false, show "1/5" in 1029 with 1031 empty, and bring the hidden window back to its earlier
// place.
TEST(MainFrame, FirstDialogAgainRestartsAtStepOneWithAnEmptyList) {
    FrameWorld world;
    world.Run([&](UiDriver& ui) {
        platform::HWND main = ui.Get<platform::HWND>(Main);
        platform::RECT before = ui.WindowRect(main);
        ui.OnUi([] {
            frames::SetStep(3);
            frames::AddDoneItem(u"a");
            frames::HideToTray();
        });
        PostRecord(main, {10115, 0, 0, 0, 0});
        // The callback marks the point where the restart has been handled, so the checks that
        // follow wait on it.
        ASSERT_TRUE(ui.WaitFor([&] { return world.calls().deviceInstalls.size() == 1; }));
        ui.OnUi([&] {
            EXPECT_EQ(GetMainFrameState().step, 1);
            EXPECT_TRUE(GetMainFrameState().doneItems.empty());
            EXPECT_FALSE(world.calls().deviceInstalls[0]);
            EXPECT_EQ(TextOf(main, 1029), u"1/5");
            EXPECT_EQ(TextOf(main, 1031), u"");
            platform::RECT r{};
            platform::GetWindowRect(main, &r);
            EXPECT_EQ(r.left, before.left);
            EXPECT_EQ(r.top, before.top);
        });
    });
}

// Types 1, 5, 7 and 9 with a repeated 5 should give four done items; labels 1031 to 1033 show
// three texts and 1034 to 1036 the done mark.
TEST(MainFrame, FourCompletedItemsShowTheLastThreeAndSaveThem) {
    FrameWorld world;
    world.Run([&](UiDriver& ui) {
        platform::HWND main = ui.Get<platform::HWND>(Main);
        ui.OnUi([] { frames::ShowCheckMode(); });
        for (int type : {1, 5, 7, 9})
            PostRecord(main, {10151, 0, type, 0, 0});
        PostRecord(main, {10151, 0, 5, 0, 0}); // reported twice: listed once
        PostRecord(main, {10105, 0, 0, 0, 0});
        // The 10105 record was posted after the 10151 records to the same window, so once its
        // callback runs the earlier records have been handled too.
        ASSERT_TRUE(ui.WaitFor([&] { return world.calls().pcWorkflows == 1; }));
        ui.OnUi([&] {
            EXPECT_EQ(GetMainFrameState().doneItems.size(), 4u);
            EXPECT_EQ(TextOf(main, 1031), frames::kDoneLock);
            EXPECT_EQ(TextOf(main, 1032), frames::kDoneVersion);
            EXPECT_EQ(TextOf(main, 1033), frames::kDoneSafety);
            for (int id : {1034, 1035, 1036})
                EXPECT_EQ(TextOf(main, id), frames::kDoneMark);
        });
    });
    // Read after Run returns, because the file stays until the FrameWorld destructor removes the
    // folder; lines end in CRLF.
    EXPECT_EQ(platform::ReadWholeFile(world.folder() + "/save.ini").value_or(""),
              "[complete]\r\nstep1=iPhone锁定状态检查\r\nstep2=iPhone系统版本检查\r\n"
              "step3=iPhone安全状态检查\r\n");
}

// Timer 600 adds 10 a tick and stops at 100 or above, from any start.
TEST(MainFrame, CheckAnimationStopsFromAnyStart) {
    // Ticks until the timer stops: from 30 the value goes 40, 50, ..., 100, which is 7 ticks; from
    // 95 one tick reaches 105 and stops; from 100 or 250 one tick is enough.
    const struct {
        int start;
        int ticks;
    } cases[] = {{0, 10}, {30, 7}, {60, 4}, {95, 1}, {100, 1}, {250, 1}};
    FrameWorld world;
    world.Run([&](UiDriver& ui) {
        for (const auto& c : cases) {
            int ticks = ui.Get<int>([&] {
                frames::MainState().progressValue = c.start;
                // A 100000 ms period keeps the real timer from firing, so the only ticks are the
                // ones sent below.
                frames::StartMainTimer(frames::kTimerCheckAnimation, 100000);
                int n = 0;
                auto running = [] {
                    const auto& t = GetMainFrameState().runningTimers;
                    return std::find(t.begin(), t.end(), frames::kTimerCheckAnimation) != t.end();
                };
                // The cap of 50 turns a timer that never stops into a count of 50 and a failure
                // rather than a hang.
                while (running() && n < 50) {
                    platform::SendMessage(Main(), platform::WM_TIMER, frames::kTimerCheckAnimation,
                                          0);
                    ++n;
                }
                // Once the timer stops, the value is expected back at 0.
                EXPECT_EQ(GetMainFrameState().progressValue, 0);
                return n;
            });
            EXPECT_EQ(ticks, c.ticks) << c.start;
        }
    });
}

// The iTunes gate: while a process named iTunes.exe runs the close-iTunes screen shows; when it
// ends the screen closes by itself and the device install starts.
TEST(MainFrame, ItunesScreenClosesWhenItunesEnds) {
    FrameWorld world;
    std::string itunes = world.folder() + "/iTunes.exe";
    // A copy of /bin/sleep under the name the gate looks for gives a process with that name that
    // runs for 60 seconds.
    std::filesystem::copy_file("/bin/sleep", itunes);
    pid_t pid = fork();
    if (pid == 0) {
        execl(itunes.c_str(), itunes.c_str(), "60", static_cast<char*>(nullptr));
        // Reached only if exec fails; _exit leaves the child without running the test's
        // destructors.
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    world.Run([&](UiDriver& ui) {
        platform::HWND main = ui.Get<platform::HWND>(Main);
        // Record 10121 with error 0 marks the catalogue ready, so the install click goes on to the
        // gate.
        PostRecord(main, {10121, 0, 0, 0, 0});
        ASSERT_TRUE(ui.WaitFor([] { return GetMainFrameState().catalogueReady; }));
        ui.ClickInWindow(main, kInstallX, kInstallY);
        ASSERT_TRUE(ui.WaitFor([] { return frames::CurrentErrorCode() == 900109; }));
        // While the process runs, no device install may have started.
        EXPECT_TRUE(ui.Get<bool>([&] { return world.calls().deviceInstalls.empty(); }));
        kill(pid, SIGTERM);
        // The child is reaped so the process no longer exists when the gate checks again.
        waitpid(pid, nullptr, 0);
        ASSERT_TRUE(ui.WaitFor([] { return frames::ErrorWindow() == 0; }));
        EXPECT_TRUE(ui.WaitFor([&] { return world.calls().deviceInstalls.size() == 1; }));
    });
}

// A catalogue that failed before the click shows the network error at once; one that fails
// after the click shows it when the answer comes.
TEST(MainFrame, FailedCatalogueShowsTheNetworkError) {
    // In both cases the query fails with a negative error field, either before or after the
    // install click.
    for (bool before : {true, false}) {
        FrameWorld world;
        world.Run([&](UiDriver& ui) {
            platform::HWND main = ui.Get<platform::HWND>(Main);
            if (before) {
                PostRecord(main, {10121, -404, 0, 0, 0});
                ASSERT_TRUE(ui.WaitFor([] { return GetMainFrameState().lastQueryError == -404; }));
            }
            ui.ClickInWindow(main, kInstallX, kInstallY);
            ASSERT_TRUE(ui.WaitFor([] { return GetMainFrameState().installClicked; }));
            if (!before)
                PostRecord(main, {10121, -110, 0, 0, 0});
            // A longer wait, since the screen may only show when the later answer is handled.
            EXPECT_TRUE(ui.WaitFor([] { return frames::CurrentErrorCode() == 900107; }, 5000));
        });
    }
}

// Pixels of a frame as drawn, against colours read from the skin's own images.
uint32_t SkinPixel(std::u16string_view path, int x, int y) {
    // Returns the pixel at row y, column x of the decoded image, or 0 when the image fails to
    // load.
    int w = 0, h = 0;
    ui::Image image = ui::LoadSkinImage(path, &w, &h, 0);
    return image.empty() ? 0 : image.pixels[static_cast<size_t>(y) * image.width + x];
}

uint32_t FramePixel(platform::HWND window, int x, int y) {
    ui::SkinFrame* frame = ui::FrameOf(window);
    // Reads the frame's back buffer rather than the screen; 0 when the window has no frame.
    return frame ? frame->BackBuffer().At(x, y) : 0;
}

TEST(MainFramePixels, InstallButtonFaceFollowsThePointer) {
    FrameWorld world;
    world.Run([&](UiDriver& ui) {
        platform::HWND main = ui.Get<platform::HWND>(Main);
        // The button image is four equal faces side by side; the first is read as the normal
        // colour and the second as the hover colour.
        int stripWidth = ui.Get<int>([] {
            int w = 0, h = 0;
            ui::LoadSkinImage(u"MainFrame/redbtn.png", &w, &h, 0);
            return w / 4;
        });
        ASSERT_GT(stripWidth, 0);
        // Above the caption, in the middle of the face: the state's flat colour.
        const uint32_t normal =
            ui.Get<uint32_t>([&] { return SkinPixel(u"MainFrame/redbtn.png", stripWidth / 2, 5); });
        const uint32_t hover = ui.Get<uint32_t>(
            [&] { return SkinPixel(u"MainFrame/redbtn.png", stripWidth + stripWidth / 2, 5); });
        ASSERT_NE(normal, hover);
        // (270, 320): the horizontal middle of the 210-wide button at x 165, 5 pixels below its
        // top, above the caption.
        const int x = 165 + 105, y = 315 + 5;
        EXPECT_EQ(ui.Get<uint32_t>([&] { return FramePixel(main, x, y); }), normal);
        platform::RECT r = ui.WindowRect(main);
        platform::InjectPointerMove({r.left + kInstallX, r.top + kInstallY});
        EXPECT_TRUE(ui.WaitFor([&] { return FramePixel(main, x, y) == hover; }));
        // Client point (5, 200) is away from the button, so the face must go back to normal.
        platform::InjectPointerMove({r.left + 5, r.top + 200});
        EXPECT_TRUE(ui.WaitFor([&] { return FramePixel(main, x, y) == normal; }));
    });
}

// The test expects a 10151 record of type 5 to set the progress to 30 and one of type 7 to set it
// to 60.
TEST(MainFramePixels, ProgressBarFillsToThirtyAndSixty) {
    FrameWorld world;
    world.Run([&](UiDriver& ui) {
        platform::HWND main = ui.Get<platform::HWND>(Main);
        ui.OnUi([] { frames::ShowCheckMode(); });
        // The track's middle row; the empty track's colour from its own image.
        int trackHeight = ui.Get<int>([] {
            int w = 0, h = 0;
            ui::LoadSkinImage(u"MainFrame/p_back.png", &w, &h, 0);
            return h;
        });
        // The track's middle row, 150 plus half the height of its image.
        const int row = 150 + trackHeight / 2;
        const uint32_t empty = ui.Get<uint32_t>(
            [&] { return SkinPixel(u"MainFrame/p_back.png", 100, trackHeight / 2); });
        for (int percent : {30, 60}) {
            SCOPED_TRACE(percent);
            PostRecord(main, {10151, 0, percent == 30 ? 5 : 7, 0, 0});
            ASSERT_TRUE(ui.WaitFor([&] { return GetMainFrameState().progressValue == percent; }));
            // The fill's right end: for 30 it is 59 + 12810/100 = 187, for 60 it is 59 + 25620/100
            // = 315.
            const int end = 54 + 5 + 427 * percent / 100;
            ui.OnUi([&] {
                EXPECT_NE(FramePixel(main, end - 6, row), empty) << "filled before the end";
                EXPECT_EQ(FramePixel(main, end + 6, row), empty) << "empty after the end";
                // x 434 lies past both ends, so it must stay the empty track colour at 30 and at
                // 60.
                EXPECT_EQ(FramePixel(main, 54 + 380, row), empty);
            });
        }
    });
}

} // namespace
