// The installer program on a private Xvfb against the simulated world: it shows its window on
// the X server, a synthetic click (XTest) on the install button walks it through to the hand-off,
// and it ends with exit code 0 after the stand-in suite did.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/Automation.h"
#include "platform/Display.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/WindowService.h"
#include "tests/app/VendorWorld.h"
#include "tests/app/WorkflowWorld.h"
#include "tests/support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

// Waits for a condition, checking every 50 ms.
bool Await(const std::function<bool()>& condition, int seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string LogText(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder + "/log", ec))
        return platform::ReadWholeFile(entry.path().string()).value_or("");
    return {};
}

TEST(X11Run, InstallButtonClickedThroughXTestEndsWithExitZero) {
    testsupport::XvfbServer xvfb("1280x800x24");
    if (!xvfb.available() || xvfb.display().empty())
        GTEST_SKIP() << "no Xvfb";
    wftest::DeviceWorld world({wftest::SimPhone{}});
    wftest::VendorWorld vendor(world.folder());
    const std::string folder = world.folder();
    // The program runs from a copy in the world's folder ("dltemp", "save.ini", "log" beside it).
    fs::copy_file(wftest::BinaryDir() + "/bin/vigil-setup", folder + "/vigil-setup");
    std::string url = vendor.CatalogueUrl();
    url = url.substr(0, url.find("/Zidiz/"));
    platform::CreateDirectory(folder + "/windows");
    platform::SetEnvironmentVariable("VIGIL_WINDOW_FOLDER", folder + "/windows");
    platform::SetEnvironmentVariable("VIGIL_VENDOR_URL", url);
    platform::SetEnvironmentVariable("DISPLAY", xvfb.display());
    platform::SetEnvironmentVariable("VIGIL_DISPLAY", std::nullopt);

    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        execl((folder + "/vigil-setup").c_str(), "vigil-setup", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = -1;
    auto ended = [&] { return waitpid(pid, &status, WNOHANG) == pid; };

    // This process drives the same server through XTest.
    platform::DisplayOptions display;
    display.displayName = xvfb.display();
    ASSERT_EQ(platform::OpenDisplay(display), platform::DisplayKind::X11);
    ASSERT_TRUE(Await([] { return platform::FindWindow("HOSTKIT_IOS") != 0; }, 20));
    ASSERT_TRUE(Await(
        [&] { return LogText(folder).find("DEF_MESS_SHOWFIRSTDLG") != std::string::npos; }, 20));
    // The main frame is centred: (1280 - 540) / 2, (800 - 380) / 2; its install button's middle
    // is at (165 + 105, 315 + 21) in it.
    ASSERT_TRUE(platform::InjectClick({370 + 270, 210 + 336}));
    platform::SyncDisplay();
    bool done = Await(ended, 90);
    if (!done)
        kill(pid, SIGKILL), waitpid(pid, &status, 0);
    platform::CloseDisplay();
    ASSERT_TRUE(done) << LogText(folder);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string log = LogText(folder);
    EXPECT_NE(log.find("Start: display x11"), std::string::npos) << log;
    EXPECT_NE(log.find("DEF_MESS_CLOSEALL"), std::string::npos) << log;
    Json::Value runs = vendor.Records("suite");
    ASSERT_EQ(runs.size(), 1u) << log;
    EXPECT_EQ(runs[0]["problems"].size(), 0u);
    EXPECT_NE(platform::ReadWholeFile(folder + "/save.ini").value_or("").find("[complete]\r\n"),
              std::string::npos);
}

} // namespace
