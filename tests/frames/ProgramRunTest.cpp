// The whole program on the headless display against the simulated world, driven by clicks at
// screen positions as a user would drive it.
#include <gtest/gtest.h>

#include "app/CryptArgs.h"
#include "frames/ErrorFrame.h"
#include "frames/MainFrame.h"
#include "frames/MessageFrame.h"
#include "platform/Files.h"
#include "platform/Window.h"
#include "tests/frames/ProgramWorld.h"
#include "ui/controls/SkinButton.h"
#include "ui/host/SkinFrame.h"

namespace {

using frametest::ProgramWorld;
using frametest::UiDriver;

platform::HWND Main() {
    return frames::MainWindow();
}

bool InstallEnabled() {
    ui::SkinFrame* frame = Main() ? ui::FrameOf(Main()) : nullptr;
    ui::SkinControl* button = frame ? frame->FindChild(1013) : nullptr;
    return button && button->enabled();
}

// Waits for the main frame and for the iPhone to be seen (10101 handled).
bool WaitForOffer(UiDriver& ui, ProgramWorld& world) {
    return ui.WaitFor([] {
        return Main() != 0 && platform::IsWindowVisible(Main());
    }) && ui.WaitFor([&] { return world.log().Count("DEF_MESS_SHOWFIRSTDLG  MoveWindow 1") == 1; });
}

TEST(ProgramRun, InstallButtonWalksThroughToTheHandOffAndExitsZero) {
    ProgramWorld world;
    platform::HWND window = 0;
    int rc = world.Run([&](UiDriver& ui) {
        ASSERT_TRUE(WaitForOffer(ui, world));
        window = ui.Get<platform::HWND>(Main);
        ui.ClickInWindow(window, frametest::kInstallX, frametest::kInstallY);
        // The program ends by itself once the suite has run.
        ui.WaitFor([] { return false; }, 60000);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(world.log().Count("DEF_MESS_CLOSEALL"), 1);
    EXPECT_EQ(world.log().Count("DEF_MESS_SHOWCALLTVDLG  "), 1);
    EXPECT_EQ(world.log().Count("DEF_MESS_IN_END  ...安装核心工具\t已完成"), 1);

    // save.ini: the last three completed items, CR LF lines.
    EXPECT_EQ(platform::ReadWholeFile(world.folder() + "/save.ini").value_or(""),
              "[complete]\r\nstep1=下载支持库文件\r\nstep2=下载Vigil 安全助手\r\n"
              "step3=下载Vigil 键盘\r\n");
    // install.cfg names both packages laid out for the suite.
    std::string cfg = platform::ReadWholeFile(world.folder() + "/dltemp/install.cfg").value_or("");
    EXPECT_NE(cfg.find("vigilsafe.deb"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("vigilkeys.deb"), std::string::npos) << cfg;

    // The suite ran once with the encoded command line naming the device, this folder and the
    // main window; it found nothing wrong and told the installer it took over.
    Json::Value runs = world.SuiteRecords();
    ASSERT_EQ(runs.size(), 1u);
    const Json::Value& run = runs[0];
    EXPECT_EQ(run["crypt"].asString(), "  /debmodel /Vigil /deviceid phone-udid-0001 /currpath \"" +
                                           world.folder() + "\" /hwnd " +
                                           std::to_string(static_cast<uint32_t>(window)));
    EXPECT_EQ(run["problems"].size(), 0u) << run.toStyledString();
    EXPECT_TRUE(run["hostMessageSent"].asBool());
}

TEST(ProgramRun, AgreementBoxDisablesAndEnablesTheInstallButton) {
    ProgramWorld world;
    int rc = world.Run([&](UiDriver& ui) {
        ASSERT_TRUE(WaitForOffer(ui, world));
        platform::HWND window = ui.Get<platform::HWND>(Main);
        EXPECT_TRUE(ui.Get<bool>(InstallEnabled));
        ui.ClickInWindow(window, frametest::kAgreeX, frametest::kAgreeY);
        EXPECT_TRUE(ui.WaitFor([] { return !InstallEnabled(); }));
        // A click on the disabled button starts nothing.
        ui.ClickInWindow(window, frametest::kInstallX, frametest::kInstallY);
        ui.ClickInWindow(window, frametest::kAgreeX, frametest::kAgreeY);
        EXPECT_TRUE(ui.WaitFor(InstallEnabled));
        EXPECT_FALSE(ui.Get<bool>([] { return frames::GetMainFrameState().installClicked; }));
        // Close and confirm: the program ends.
        ui.ClickInWindow(window, frametest::kCloseX, frametest::kCloseY);
        ASSERT_TRUE(ui.WaitFor(frames::IsCloseConfirmationOpen));
        platform::HWND confirm = ui.Get<platform::HWND>(frames::CloseConfirmationWindow);
        ui.ClickInWindow(confirm, frametest::kConfirmOkX, frametest::kConfirmOkY);
        ui.WaitFor([] { return false; }, 10000);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(world.log().Count("MESS 10151 Type 1 Process 0 Error 0"), 0) << "no install ran";
}

// After the suite took the program over, quitting is forwarded to the suite's window: the suite
// ends, and with it the hand-off and the program.
TEST(ProgramRun, QuitAfterTheHandOffGoesToTheSuite) {
    frametest::ProgramOptions options;
    options.suite["stay"] = true;
    ProgramWorld world(options);
    int rc = world.Run([&](UiDriver& ui) {
        ASSERT_TRUE(WaitForOffer(ui, world));
        platform::HWND window = ui.Get<platform::HWND>(Main);
        ui.ClickInWindow(window, frametest::kInstallX, frametest::kInstallY);
        ASSERT_TRUE(ui.WaitFor([] { return frames::GetMainFrameState().hostWindow != 0; }, 60000));
        ui.ClickInWindow(window, frametest::kCloseX, frametest::kCloseY);
        ASSERT_TRUE(ui.WaitFor(frames::IsCloseConfirmationOpen));
        platform::HWND confirm = ui.Get<platform::HWND>(frames::CloseConfirmationWindow);
        ui.ClickInWindow(confirm, frametest::kConfirmOkX, frametest::kConfirmOkY);
        ui.WaitFor([] { return false; }, 30000);
    });
    EXPECT_EQ(rc, 0);
    Json::Value runs = world.SuiteRecords();
    ASSERT_EQ(runs.size(), 2u) << "the start and the end of the suite's run";
    const Json::Value& received = runs[1]["received"];
    ASSERT_GE(received.size(), 1u);
    EXPECT_EQ(received[0][0].asUInt(), frames::kHostQuitMessage);
    EXPECT_EQ(received[0][1].asUInt(), 1u) << "the confirmation's quit carries 1";
    // The program then ends either through the workflow's 10109 (the suite's exit reached it
    // first) or through the close's own second quit, which finds the suite gone and acts here.
}

} // namespace
