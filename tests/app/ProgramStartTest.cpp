// Starts the installer program the way a user does and watches what the start gate does.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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
        CreateDirectory(dir_ / "bin");
        ASSERT_TRUE(
            CopyFile(VIGIL_BINARY_DIR "/bin/vigil-setup" VIGIL_EXE_SUFFIX, program_, false));
        ASSERT_TRUE(WriteFileAtomically(dir_ / "bin/debuglog.cfg", ""));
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

    testsupport::TempDir dir_;
    std::string program_ = dir_ / "bin/vigil-setup" VIGIL_EXE_SUFFIX;
    testsupport::ScopedEnv registry_{"VIGIL_REGISTRY", dir_ / "registry.json"};
    testsupport::ScopedEnv appdata_{"VIGIL_APPDATA", dir_ / "appdata"};
};

TEST_F(ProgramStartTest, TodaysStampEndsTheRunWith100AndCreatesNothing) {
    StoreGate(app::FormatDateStamp(GetLocalTime()));
    ProcessHandle p = StartProcess(QuoteArgument(program_));
    ASSERT_TRUE(p.valid());
    EXPECT_EQ(WaitForProcess(p, 10000), app::kExitDontRemindToday);
    EXPECT_FALSE(PathExists(dir_ / "appdata"));
    EXPECT_FALSE(PathExists(dir_ / "bin/log"));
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
        std::filesystem::remove_all(dir_ / "appdata");
        ProcessHandle p = StartProcess(QuoteArgument(program_));
        ASSERT_TRUE(p.valid());
        EXPECT_TRUE(Eventually([&] { return IsDirectory(dir_ / "appdata/Tarvo"); }));
        EXPECT_EQ(WaitForProcess(p, 100), std::nullopt) << "still running";
        // A session ending: the message loop ends and shutdown runs. The request is repeated
        // until the program listens for it.
        EXPECT_TRUE(Eventually([&] { return RequestProcessStop(p); }));
        EXPECT_EQ(WaitForProcess(p, 10000), 0);
    }
    bool logged = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "bin/log"))
        logged |=
            ReadWholeFile(entry.path().string())->find("Message loop ended") != std::string::npos;
    EXPECT_TRUE(logged);
}

#ifndef _WIN32
// A hand-edited registry stand-in whose gate key or value has an unexpected JSON type reads as
// no stamp: the program starts, runs until stopped, and leaves the file as it was.
TEST_F(ProgramStartTest, GateOfUnexpectedJsonTypesReadsAsNoStamp) {
    const char* files[] = {
        R"({"HKEY_LOCAL_MACHINE": {"SOFTWARE\\NELQ\\Tarvo": "text"}})",
        R"({"HKEY_LOCAL_MACHINE": {"SOFTWARE\\NELQ\\Tarvo": {"ForSafeCheck": {"type": 4, "data": -1}}}})",
        R"({"HKEY_LOCAL_MACHINE": {"SOFTWARE\\NELQ\\Tarvo": {"ForSafeCheck": {"type": 7, "data": [{}]}}}})",
        R"({"HKEY_LOCAL_MACHINE": {"SOFTWARE\\NELQ\\Tarvo": {"ForSafeCheck": {"type": 1, "data": []}}}})",
        R"({"HKEY_LOCAL_MACHINE": ["SOFTWARE\\NELQ\\Tarvo"]})",
    };
    for (const char* file : files) {
        ASSERT_TRUE(WriteFileAtomically(dir_ / "registry.json", file));
        ProcessHandle p = StartProcess(QuoteArgument(program_));
        ASSERT_TRUE(p.valid());
        EXPECT_TRUE(Eventually([&] { return IsDirectory(dir_ / "appdata/Tarvo"); })) << file;
        EXPECT_EQ(WaitForProcess(p, 100), std::nullopt) << file << ": still running";
        EXPECT_TRUE(Eventually([&] { return RequestProcessStop(p); }));
        EXPECT_EQ(WaitForProcess(p, 10000), 0) << file;
        EXPECT_EQ(ReadWholeFile(dir_ / "registry.json"), file);
        std::filesystem::remove_all(dir_ / "appdata");
    }
}
#endif

// A data folder that cannot be made (a file stands where a folder of its path goes) is logged and
// the program runs on; the file is left as it was.
TEST_F(ProgramStartTest, AFileInTheDataFolderPathStaysAndTheRunGoesOn) {
    StoreGate(u"000");
    ASSERT_TRUE(WriteFileAtomically(dir_ / "appdata", "user data"));
    ProcessHandle p = StartProcess(QuoteArgument(program_));
    ASSERT_TRUE(p.valid());
    // The reason is the system's own text: POSIX's for ENOTDIR, or whatever Windows says.
    std::string expected = "Start: no data folder " + dir_ / "appdata/Tarvo/" + ": cannot make " +
                           dir_ / "appdata" + ": ";
#ifndef _WIN32
    expected += strerror(ENOTDIR);
#endif
    auto logged = [&] {
        if (!IsDirectory(dir_ / "bin/log"))
            return false;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "bin/log"))
            if (ReadWholeFile(entry.path().string()).value_or("").find(expected) !=
                std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(Eventually(logged)) << expected;
    EXPECT_EQ(WaitForProcess(p, 100), std::nullopt) << "still running";
    EXPECT_TRUE(Eventually([&] { return RequestProcessStop(p); }));
    EXPECT_EQ(WaitForProcess(p, 10000), 0);
    EXPECT_EQ(ReadWholeFile(dir_ / "appdata"), "user data");
}

} // namespace
