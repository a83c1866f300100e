// The stand-in programs of the simulated world, started as the installer starts them: the suite's
// setup installs the suite with the scripted version (read back by the product's version reader),
// the suite's "HOSTKIT_TV" window is found by class, tells the window that started it that it took
// over and ends on the forwarded quit with the scripted code, the driver package records its run,
// and the sample world serves the programs this build made. The same suite runs on Linux and, for
// the Windows programs, under Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <json/json.h>
#include <string>
#include <thread>
#include <vector>

#include "app/CryptArgs.h"
#include "app/SuiteHandOff.h"
#include "platform/Display.h"
#include "platform/FileVersion.h"
#include "platform/Files.h"
#include "platform/Md5.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/WindowService.h"
#include "sim/suite/VersionBlock.h"
#include "tests/support/RegistryValuesSetAside.h"
#include "tests/support/TempDir.h"
#ifdef _WIN32
#include "tests/sim/SystemVersion.h"
#endif

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

constexpr uint32_t kHostTakesOver = 11264;
constexpr uint32_t kHostRestore = 11265;
constexpr uint32_t kHostQuit = 11266;
constexpr std::u16string_view kSuiteKey = u"SOFTWARE\\NELQ\\Tarvo";

std::string Program(const std::string& name) {
    return std::string(VIGIL_BINARY_DIR) + "/bin/" + name;
}

// Waits for `done`, checking every 10 ms, for at most `seconds`.
bool Await(const std::function<bool()>& done, int seconds = 20) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A folder of its own with the stand-ins' script, their records, a registry file (POSIX systems)
// and a window folder on a headless display (POSIX systems; Windows has the system's windows).
class StandInWorld {
public:
    std::string path(const std::string& name) const { return dir_ / name; }
    const std::string& folder() const { return dir_.path(); }

    // Writes the script; each program's "record" goes to NAME.jsonl in the folder.
    void Script(Json::Value script) {
        for (const char* program : {"setup", "driver", "suite"})
            script[program]["record"] = RecordFile(program);
        Json::StreamWriterBuilder writer;
        ASSERT_TRUE(
            platform::WriteFileAtomically(path("script.json"), Json::writeString(writer, script)));
    }
    std::vector<Json::Value> Records(const std::string& program) const {
        std::vector<Json::Value> records;
        std::string text = platform::ReadWholeFile(RecordFile(program)).value_or("");
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        size_t begin = 0;
        for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
            Json::Value line;
            std::string errors;
            EXPECT_TRUE(reader->parse(text.data() + begin, text.data() + end, &line, &errors))
                << text.substr(begin, end - begin);
            records.push_back(line);
        }
        return records;
    }
    // Runs the program with `arguments` in the folder and waits for its exit code.
    std::optional<int> Run(const std::string& program, const std::string& arguments) {
        platform::ProcessHandle p = platform::StartProcess(
            platform::QuoteArgument(Program(program)) + " " + arguments, dir_.path());
        if (!p.valid())
            return std::nullopt;
        return platform::WaitForProcess(p, 60000);
    }

private:
    std::string RecordFile(const std::string& program) const { return path(program + ".jsonl"); }

    TempDir dir_;
    ScopedEnv script_{"VIGIL_SIM_SCRIPT", dir_ / "script.json"};
    ScopedEnv registry_{"VIGIL_REGISTRY", dir_ / "registry.json"};
    ScopedEnv appdata_{"VIGIL_APPDATA", dir_ / "appdata"};
    ScopedEnv display_{"VIGIL_DISPLAY", "headless"};
    ScopedEnv windows_{"VIGIL_WINDOW_FOLDER", dir_ / "windows"};
    // The values the setup writes, which on Windows are the system's.
    testsupport::RegistryValuesSetAside kept_{kSuiteKey, {u"InstallPath", u"DebugMainFile"}};
};

// A program started for a test, ended by the test at the latest when it ends early, so no
// stand-in outlives its test.
class StartedProgram {
public:
    explicit StartedProgram(const std::string& commandLine)
        : process_(platform::StartProcess(commandLine)) {}
    ~StartedProgram() {
        if (process_.valid() && !ended_) {
            platform::TerminateProcess(process_, 1);
            platform::WaitForProcess(process_, 10000);
        }
    }
    bool valid() const { return process_.valid(); }
    int pid() const { return process_.pid; }
    // The exit code once it ended within `milliseconds`.
    std::optional<int> Wait(uint32_t milliseconds) {
        auto code = platform::WaitForProcess(process_, milliseconds);
        ended_ = ended_ || code.has_value();
        return code;
    }

private:
    platform::ProcessHandle process_;
    bool ended_ = false;
};

std::string Text16(const std::optional<std::u16string>& text) {
    return text ? platform::Utf16ToUtf8(*text) : "(none)";
}

TEST(StandInsTest, TheSetupInstallsTheSuiteWithTheScriptedVersion) {
    struct Case {
        const char* version; // nullptr: the script names none
        std::string mainFile;
        std::string expected;
    } cases[] = {
        {nullptr, "", "2.0.8.0"}, // the setup's own version
        {"2, 0, 7, 5", "", "2.0.7.5"},
        {"2, 0, 10, 0", "", "2.0.10.0"},
        {"3, 1, 2, 400", "Main.exe", "3.1.2.400"},
        {"", "", ""}, // a suite without a version
    };
    for (const Case& c : cases) {
        StandInWorld world;
        Json::Value script;
        script["setup"]["installPath"] = world.path("Tarvo");
        script["setup"]["mainFile"] = c.mainFile;
        if (c.version)
            script["setup"]["version"] = c.version;
        world.Script(script);
        EXPECT_EQ(world.Run("TvSetup.exe", "/VERYSILENT"), 0);

        std::string suite = world.path("Tarvo") + "/" +
                            (c.mainFile.empty() ? std::string("TarvoDesk.exe") : c.mainFile);
        EXPECT_EQ(platform::GetFileVersionText(suite), c.expected) << suite;
#ifdef _WIN32
        // The system reads the stamped resource too ("" stands for a cleared one).
        EXPECT_EQ(testsupport::SystemFileVersion(suite).value_or(""),
                  c.version ? c.version : "2, 0, 8, 0")
            << suite;
#endif
        EXPECT_EQ(Text16(platform::RegReadString(platform::Hive::LocalMachine, kSuiteKey,
                                                 u"InstallPath")),
                  world.path("Tarvo"));
        EXPECT_EQ(Text16(platform::RegReadString(platform::Hive::LocalMachine, kSuiteKey,
                                                 u"DebugMainFile")),
                  c.mainFile);
        auto runs = world.Records("setup");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0]["program"], "setup");
        ASSERT_EQ(runs[0]["argv"].size(), 2u);
        EXPECT_EQ(runs[0]["argv"][1], "/VERYSILENT");
        EXPECT_TRUE(runs[0]["installed"].asBool());
        EXPECT_EQ(runs[0]["suitePath"], suite);
        EXPECT_EQ(runs[0]["cwd"], world.folder()) << "the folder it was started in";

        // The stamped suite is still a program that runs.
        platform::ProcessHandle help =
            platform::StartProcess(platform::QuoteArgument(suite) + " --help");
        ASSERT_TRUE(help.valid()) << suite;
        EXPECT_EQ(platform::WaitForProcess(help, 60000), 0) << suite;
    }
}

TEST(StandInsTest, TheSetupAnswersWithTheScriptedCodeOrItsFailure) {
    struct Case {
        int exitCode; // -100: the script names none
        bool blocked; // the install folder's place is taken by a file
        int expected;
        bool installed;
    } cases[] = {
        {3, false, 3, true},
        {-100, true, 1, false},
        {0, true, 0, false}, // the scripted code stands even when the install failed
    };
    for (const Case& c : cases) {
        StandInWorld world;
        Json::Value script;
        script["setup"]["installPath"] = world.path("Tarvo");
        if (c.exitCode != -100)
            script["setup"]["exit"] = c.exitCode;
        world.Script(script);
        if (c.blocked) {
            ASSERT_TRUE(platform::WriteFileAtomically(world.path("Tarvo"), "a file"));
        }
        EXPECT_EQ(world.Run("TvSetup.exe", ""), c.expected);
        auto runs = world.Records("setup");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0]["installed"].asBool(), c.installed);
    }
}

// This test's own window of class "HOSTKIT_IOS", keeping the messages of the user range.
class InstallerWindow {
public:
    InstallerWindow() {
        platform::DisplayOptions options;
        options.forceHeadless = true; // ignored on Windows, which has the system's windows
        platform::OpenDisplay(options);
        platform::WindowOptions w;
        w.className = "HOSTKIT_IOS";
        w.width = 10;
        w.height = 10;
        w.proc = [this](platform::HWND h, uint32_t m, platform::WPARAM wp,
                        platform::LPARAM lp) -> platform::LRESULT {
            if (m == kHostTakesOver)
                takenOverBy = wp;
            else if (m == platform::WM_TIMER)
                timedOut = true;
            return platform::DefWindowProc(h, m, wp, lp);
        };
        handle = platform::CreateWindow(w);
    }
    ~InstallerWindow() {
        platform::DestroyWindow(handle);
        platform::CloseDisplay();
    }

    // Runs the message loop until `done` holds or 20 s pass.
    void PumpUntil(const std::function<bool()>& done) {
        platform::SetTimer(handle, 1, 20000);
        platform::MSG msg;
        while (!done() && !timedOut && platform::GetMessage(&msg)) {
            platform::TranslateMessage(&msg);
            platform::DispatchMessage(&msg);
        }
        platform::KillTimer(handle, 1);
    }

    platform::HWND handle = 0;
    platform::HWND takenOverBy = 0;
    bool timedOut = false;
};

TEST(StandInsTest, TheSuiteWindowIsFoundByClassAndEndsOnTheForwardedQuit) {
    struct Case {
        std::vector<uint32_t> messages; // posted to the suite's window in this order
        int exitCode;
    } cases[] = {
        {{kHostQuit}, 7},
        {{kHostRestore, kHostQuit}, 0},
        {{kHostRestore, 0x0400 + 5, kHostQuit}, -1},
    };
    for (const Case& c : cases) {
        StandInWorld world;
        Json::Value script;
        script["suite"]["stay"] = true;
        script["suite"]["exit"] = c.exitCode;
        world.Script(script);
        StartedProgram suite(platform::QuoteArgument(Program("TarvoDesk.exe")));
        ASSERT_TRUE(suite.valid());
        platform::HWND window = 0;
        ASSERT_TRUE(Await([&] { return (window = platform::FindWindow("HOSTKIT_TV")) != 0; }))
            << "no window of class HOSTKIT_TV";
        uint32_t owner = 0;
        platform::GetWindowThreadProcessId(window, &owner);
        EXPECT_EQ(owner, static_cast<uint32_t>(suite.pid()));
        ASSERT_TRUE(Await([&] { return world.Records("suite").size() == 1; }));
        EXPECT_EQ(world.Records("suite")[0]["window"].asUInt64(), window);
        EXPECT_EQ(world.Records("suite")[0]["pid"], suite.pid());

        for (uint32_t m : c.messages)
            EXPECT_TRUE(platform::PostMessage(window, m, 0, 0)) << m;
        // An exit code of -1 arrives as 255 on POSIX systems and whole on Windows.
        auto code = suite.Wait(20000);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code & 0xFF, c.exitCode & 0xFF);
        EXPECT_FALSE(Await([] { return platform::FindWindow("HOSTKIT_TV") != 0; }, 0))
            << "the window is gone with the suite";

        auto runs = world.Records("suite");
        ASSERT_EQ(runs.size(), 2u) << "the opening record and the closing one";
        Json::Value received(Json::arrayValue);
        for (uint32_t m : c.messages) {
            Json::Value message(Json::arrayValue);
            message.append(static_cast<int>(m)); // as the record reads back: small numbers
            message.append(0);
            message.append(0);
            received.append(message);
        }
        EXPECT_EQ(runs[1]["received"], received);
    }
}

TEST(StandInsTest, TheSuiteTellsTheInstallerWindowThatItTookOver) {
    StandInWorld world;
    Json::Value script;
    script["suite"]["stay"] = true;
    script["suite"]["exit"] = 4;
    world.Script(script);
    InstallerWindow installer;
    ASSERT_NE(installer.handle, 0u);
    std::string commandLine = app::BuildSuiteCommandLine(false, "00008030-001A2D3E0C38802E",
                                                         world.path(""), installer.handle);
    StartedProgram suite(platform::QuoteArgument(Program("TarvoDesk.exe")) + " " +
                         app::EncodeCryptArgs(commandLine));
    ASSERT_TRUE(suite.valid());
    installer.PumpUntil([&] { return installer.takenOverBy != 0; });
    ASSERT_FALSE(installer.timedOut) << "no message 11264 from the suite";
    // The suite writes its record after it posted the message.
    ASSERT_TRUE(Await([&] { return world.Records("suite").size() == 1; }));

    // wParam is the suite's window, which this process reaches by that handle.
    platform::HWND suiteWindow = installer.takenOverBy;
    EXPECT_EQ(suiteWindow, platform::FindWindow("HOSTKIT_TV"));
    auto runs = world.Records("suite");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["crypt"], commandLine);
    EXPECT_TRUE(runs[0]["hostMessageSent"].asBool());
    EXPECT_EQ(runs[0]["window"].asUInt64(), installer.takenOverBy);

    EXPECT_TRUE(platform::PostMessage(suiteWindow, kHostQuit, 0, 0));
    EXPECT_EQ(suite.Wait(20000), 4);
}

TEST(StandInsTest, AShortWindowNumberNamesAWindowOfItsProcessOnly) {
    InstallerWindow installer;
    ASSERT_NE(installer.handle, 0u);
    auto low = static_cast<uint32_t>(installer.handle);
    EXPECT_EQ(platform::WindowFromShortNumber(low, platform::CurrentProcessId()), installer.handle);
    EXPECT_EQ(platform::WindowFromShortNumber(low, 0), 0u);
#ifdef _WIN32
    // The system knows which process owns a window: another owner, or no window, gives none.
    EXPECT_EQ(platform::WindowFromShortNumber(low, platform::CurrentProcessId() + 4), 0u);
    EXPECT_EQ(platform::WindowFromShortNumber(0x7FFFFFF0u, platform::CurrentProcessId()), 0u);
#endif
}

// No simulated Apple support before and after the test: on Windows it is the system's service and
// registry, which other tests expect without it.
class NoAppleSupport {
public:
    NoAppleSupport() { Remove(); }
    ~NoAppleSupport() { Remove(); }

private:
    static void Remove() {
        platform::RemoveService(u"Apple Mobile Device");
        for (auto key : {u"SOFTWARE\\Apple Inc.\\Apple Mobile Device Support",
                         u"SOFTWARE\\Apple Inc.\\Apple Application Support"})
            platform::RegDeleteKey(platform::Hive::LocalMachine, key);
    }
};

TEST(StandInsTest, TheDriverPackageRecordsItsRun) {
    StandInWorld world;
    NoAppleSupport clean;
    Json::Value script;
    script["driver"]["exit"] = 5;
    world.Script(script);
    EXPECT_EQ(world.Run("apple64.exe", "/VERYSILENT"), 5);
    auto runs = world.Records("driver");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["program"], "driver");
    ASSERT_EQ(runs[0]["argv"].size(), 2u);
    EXPECT_EQ(runs[0]["argv"][1], "/VERYSILENT");
    EXPECT_TRUE(runs[0]["installed"].asBool()) << runs[0];
    EXPECT_EQ(platform::QueryServiceState(u"Apple Mobile Device"), platform::ServiceState::Running);
    EXPECT_TRUE(platform::RegReadString(platform::Hive::LocalMachine,
                                        u"SOFTWARE\\Apple Inc.\\Apple Mobile Device Support",
                                        u"InstallDir"));
}

TEST(StandInsTest, ProgramsCarryAVersionBlockThatCanBeStamped) {
    // The suite as built, and small PE files, each stamped over and cleared.
    TempDir dir;
    std::vector<uint8_t> pe = sim::BuildPeImage(sim::BuildVersionInfo("2, 0, 7, 6"));
    ASSERT_TRUE(platform::WriteFileAtomically(
        dir / "small.exe", std::string_view(reinterpret_cast<const char*>(pe.data()), pe.size())));
    ASSERT_TRUE(platform::CopyFile(Program("TarvoDesk.exe"), dir / "TarvoDesk.exe", false));
    struct Case {
        std::string file;
        std::string built; // its version before any stamp
    } cases[] = {
        {"small.exe", "2.0.7.6"},
#ifdef _WIN32
        {"TarvoDesk.exe", "2.0.8.0"}, // the version resource
#else
        {"TarvoDesk.exe", ""}, // the empty version section
#endif
    };
    for (const Case& c : cases) {
        std::string file = dir / c.file;
        EXPECT_EQ(platform::GetFileVersionText(file), c.built) << c.file;
        ASSERT_TRUE(sim::StampFileVersion(file, sim::BuildVersionInfo("2, 0, 9, 1"))) << c.file;
        EXPECT_EQ(platform::GetFileVersionText(file), "2.0.9.1") << c.file;
        // A block larger than the carrier's room is refused and changes nothing.
        auto before = platform::ReadWholeFile(file);
        std::vector<uint8_t> tooLarge(64 * 1024, 1);
        EXPECT_FALSE(sim::StampFileVersion(file, tooLarge)) << c.file;
        EXPECT_EQ(platform::ReadWholeFile(file), before) << c.file;
        ASSERT_TRUE(sim::StampFileVersion(file, {})) << c.file;
        EXPECT_EQ(platform::GetFileVersionText(file), "") << c.file;
    }
    ASSERT_TRUE(platform::WriteFileAtomically(dir / "plain.exe", "MZ without headers"));
    EXPECT_FALSE(sim::StampFileVersion(dir / "plain.exe", sim::BuildVersionInfo("1")));
    EXPECT_FALSE(sim::StampFileVersion(dir / "missing.exe", sim::BuildVersionInfo("1")));
}

#ifdef VIGIL_SAMPLE_WORLD
TEST(StandInsTest, TheSampleWorldServesTheProgramsOfThisBuild) {
    std::string world = VIGIL_SAMPLE_WORLD;
    auto text = platform::ReadWholeFile(world + "/catalogue.json");
    ASSERT_TRUE(text) << world;
    Json::Value catalogue;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    ASSERT_TRUE(reader->parse(text->data(), text->data() + text->size(), &catalogue, &errors));
    struct Case {
        const char* key;
        const char* file;
    } cases[] = {{"install", "TvSetup.exe"}, {"apple64", "apple64.exe"}};
    for (const Case& c : cases) {
        const Json::Value& entry = catalogue["dlurl"][c.key];
        EXPECT_EQ(entry["url"], std::string("http://127.0.0.1:{port}/") + c.file);
        EXPECT_EQ(entry["md5"], platform::FileMd5(Program(c.file))) << c.file;
        EXPECT_EQ(platform::ReadWholeFile(world + "/" + c.file),
                  platform::ReadWholeFile(Program(c.file)))
            << c.file;
    }
}
#endif

} // namespace
