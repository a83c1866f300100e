// Starts the installer program the way a user does and watches what the start gate does.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>

#include "app/Startup.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A private copy of the program, so its log folder and marker file are the test's own.
        CreateDirectory(dir / "bin");
        ASSERT_TRUE(CopyFile(VIGIL_BINARY_DIR "/bin/vigil-setup" VIGIL_EXE_SUFFIX, program, false));
        ASSERT_TRUE(WriteFileAtomically(dir / "bin/debuglog.cfg", ""));
    }
    void StoreGate(std::u16string_view value) {
        ASSERT_TRUE(RegWriteString(Hive::LocalMachine, app::kGateKey, app::kGateValue, value));
    }
    // Polls for a condition the program brings about on its own; fails after ten seconds.
    static bool Eventually(const std::function<bool()>& condition) {
        for (uint64_t end = GetTickCount64() + 10000; GetTickCount64() < end; Sleep(10))
            if (condition())
                return true;
        return condition();
    }

    testsupport::TempDir dir;
    std::string program = dir / "bin/vigil-setup" VIGIL_EXE_SUFFIX;
    testsupport::ScopedEnv registry{"VIGIL_REGISTRY", dir / "registry.json"};
    testsupport::ScopedEnv appdata{"VIGIL_APPDATA", dir / "appdata"};
};

TEST_F(ProgramStartTest, TodaysStampEndsTheRunWith100AndCreatesNothing) {
    StoreGate(app::FormatDateStamp(GetLocalTime()));
    ProcessHandle p = StartProcess(QuoteArgument(program));
    ASSERT_TRUE(p.valid());
    EXPECT_EQ(WaitForProcess(p, 10000), app::kExitDontRemindToday);
    EXPECT_FALSE(PathExists(dir / "appdata"));
    EXPECT_FALSE(PathExists(dir / "bin/log"));
}

TEST_F(ProgramStartTest, OtherStampsMakeTheDataFolderAndKeepRunningUntilStopped) {
    time_t yesterday = time(nullptr) - 24 * 3600;
    tm y = *localtime(&yesterday); // the test's only thread
    LocalTime date;
    date.year = y.tm_year + 1900;
    date.month = y.tm_mon + 1;
    date.day = y.tm_mday;
    for (const std::u16string& stamp : {std::u16string(u"000"), app::FormatDateStamp(date)}) {
        StoreGate(stamp);
        std::filesystem::remove_all(dir / "appdata");
        ProcessHandle p = StartProcess(QuoteArgument(program));
        ASSERT_TRUE(p.valid());
        EXPECT_TRUE(Eventually([&] { return IsDirectory(dir / "appdata/Tarvo"); }));
        EXPECT_EQ(WaitForProcess(p, 100), std::nullopt) << "still running";
        // A session ending: the message loop ends and shutdown runs. The request is repeated
        // until the program listens for it.
        EXPECT_TRUE(Eventually([&] { return RequestProcessStop(p); }));
        EXPECT_EQ(WaitForProcess(p, 10000), 0);
    }
    bool logged = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "bin/log"))
        logged |=
            ReadWholeFile(entry.path().string())->find("Message loop ended") != std::string::npos;
    EXPECT_TRUE(logged);
}

} // namespace
