#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "app/PcInstallers.h"
#include "app/SuiteRegistration.h"
#include "platform/FileVersion.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "tests/app/SimWorld.h"
#include "tests/app/WorkflowProbe.h"

namespace {

using testsupport::SimWorld;
using testsupport::WorkflowProbe;

std::vector<std::string> Argv(const Json::Value& run) {
    std::vector<std::string> args;
    for (const auto& a : run["argv"])
        args.push_back(a.asString());
    return args;
}

TEST(PcInstallersTest, AMissingSuiteIsDownloadedAndItsSetupRunSilently) {
    struct Case {
        int setupExit;
        std::string version;
        bool installedAfter;
    } cases[] = {
        {0, "2, 0, 8, 0", true},
        {3, "2, 0, 8, 0", true}, // the setup's answer travels in 10315; the phase goes on
        {0, "2, 0, 7, 5", false},
    };
    for (const Case& c : cases) {
        WorkflowProbe probe;
        SimWorld world;
        ASSERT_TRUE(world.serviceRunning());
        ASSERT_TRUE(world.LoadCatalogue());
        Json::Value script;
        script["setup"]["exit"] = c.setupExit;
        script["setup"]["installPath"] = world.path("Tarvo");
        script["setup"]["version"] = c.version;
        world.Script(script);
        std::string path;
        ASSERT_FALSE(app::IsSuiteInstalled(&path));

        EXPECT_EQ(app::DownloadAndInstallTarvo(world.catalogue()), 0);
        EXPECT_EQ(probe.Codes(), (std::vector<std::string>{
                                     "10121/0/0", "10301/0/200", "10305/0/200", "10311/0/200",
                                     "10315/" + std::to_string(c.setupExit) + "/200"}))
            << testing::PrintToString(probe.LogLines());
        auto runs = world.Records("setup");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(Argv(runs[0]),
                  (std::vector<std::string>{world.tempFolder() + "/TvSetup.exe", "/VERYSILENT"}));
        EXPECT_EQ(testsupport::ForwardSlashes(runs[0]["cwd"].asString()),
                  testsupport::ForwardSlashes(world.tempFolder()));
        EXPECT_TRUE(probe.Logged("RunAndWait " + world.tempFolder() + "/TvSetup.exe Ret " +
                                 std::to_string(c.setupExit)));
        EXPECT_EQ(app::IsSuiteInstalled(&path), c.installedAfter) << c.version;
        EXPECT_EQ(path, world.path("Tarvo") + "/TarvoDesk.exe");
    }
}

TEST(PcInstallersTest, ASetupThatCannotBeFetchedStopsTheStep) {
    WorkflowProbe probe;
    SimWorld world;
    ASSERT_TRUE(world.LoadCatalogue());
    world.service().AddFault("/TvSetup.exe", {sim::FaultKind::Status, 404, -1});
    EXPECT_EQ(app::DownloadAndInstallTarvo(world.catalogue()), -1);
    EXPECT_EQ(probe.Codes(),
              (std::vector<std::string>{"10121/0/0", "10301/0/200", "10107/900103/200"}));
    EXPECT_FALSE(platform::PathExists(world.tempFolder() + "/TvSetup.exe"));
}

TEST(PcInstallersTest, ASetupThatCannotStartIsReportedAsFailed) {
    WorkflowProbe probe;
    SimWorld world;
    // Not a program: the file in place is used as it is (no catalogue, so no MD5 to check).
    platform::CreateDirectory(world.tempFolder());
    platform::WriteFileAtomically(world.tempFolder() + "/TvSetup.exe", "not a program");
    EXPECT_EQ(app::DownloadAndInstallTarvo(world.catalogue()), 0);
    EXPECT_EQ(probe.Codes(), (std::vector<std::string>{"10311/0/200", "10315/-2/200"}));
}

TEST(PcInstallersTest, ARunningSuiteIsEndedInsteadOfRunningTheSetup) {
    WorkflowProbe probe;
    SimWorld world;
    testsupport::ScopedEnv display("VIGIL_DISPLAY", "headless");
    testsupport::ScopedEnv windows("VIGIL_WINDOW_FOLDER", world.path("windows"));
    ASSERT_TRUE(world.LoadCatalogue());
    Json::Value script;
    script["suite"]["stay"] = true;
    script["setup"]["installPath"] = world.path("Tarvo");
    world.Script(script);

    // The suite runs, started on its own as a user would start it; its record says its window is
    // open.
    platform::ProcessHandle suite =
        platform::StartProcess(platform::QuoteArgument(VIGIL_BINARY_DIR "/bin/TarvoDesk.exe"));
    ASSERT_TRUE(suite.valid());
    for (int i = 0; i < 1000 && world.Records("suite").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(world.Records("suite").size(), 1u);

    EXPECT_EQ(app::DownloadAndInstallTarvo(world.catalogue()), 0);
#ifdef _WIN32
    // Windows keeps the exit code that the killer gave.
    EXPECT_EQ(platform::WaitForProcess(suite, 10000), static_cast<int>(app::kSuiteKillExitCode));
#else
    EXPECT_EQ(platform::WaitForProcess(suite, 10000), 128 + SIGKILL);
#endif
    EXPECT_EQ(probe.Codes(), (std::vector<std::string>{"10121/0/0", "10301/0/200", "10305/0/200",
                                                       "10311/0/200", "10315/1/200"}));
    EXPECT_TRUE(probe.Logged("强杀进程关闭后台程序"));
    EXPECT_TRUE(world.Records("setup").empty()) << "the setup is not run while the suite runs";

    // The retry finds no suite window (its process is gone) and runs the setup.
    EXPECT_EQ(app::DownloadAndInstallTarvo(world.catalogue()), 0);
    EXPECT_EQ(probe.Codes().back(), "10315/0/200");
    EXPECT_EQ(world.Records("setup").size(), 1u);
}

TEST(PcInstallersTest, TheDriverPackageForThisSystemIsDownloadedAndRun) {
    WorkflowProbe probe;
    SimWorld world;
    ASSERT_TRUE(world.LoadCatalogue());
    Json::Value script;
    script["driver"]["exit"] = 5; // not used: the package's exit code is ignored
    world.Script(script);
    ASSERT_EQ(platform::QueryServiceState(u"Apple Mobile Device"), platform::ServiceState::Absent);

    EXPECT_EQ(app::DownloadAndInstallAppleDevice(world.catalogue()), 0);
    EXPECT_EQ(probe.Codes(), (std::vector<std::string>{"10121/0/0", "10301/0/100", "10305/0/100",
                                                       "10311/0/100", "10315/0/100"}));
    auto runs = world.Records("driver");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(Argv(runs[0]),
              (std::vector<std::string>{world.tempFolder() + "/apple64.exe", "/VERYSILENT"}));
    EXPECT_TRUE(runs[0]["installed"].asBool());
    EXPECT_EQ(platform::QueryServiceState(u"Apple Mobile Device"), platform::ServiceState::Running);
    EXPECT_TRUE(platform::RegReadString(platform::Hive::LocalMachine,
                                        u"SOFTWARE\\Apple Inc.\\Apple Mobile Device Support",
                                        u"InstallDir"));
}

} // namespace
