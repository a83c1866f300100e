// Finding, loading and binding the replacement libraries through the registry stand-in, PATH and
// the loader. Each test runs in a process of its own: the binding happens once per process.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "device/Device.h"
#include "device/EntryTable.h"
#include "platform/Environment.h"
#include "platform/LastError.h"
#include "platform/Registry.h"
#include "sim/apple/AppleSupportSetup.h"
#include "tests/device/SimDevices.h"

using namespace device;
using devtest::InOwnProcess;
using devtest::SimWorld;
namespace fs = std::filesystem;

namespace {

// The libraries are listed in the order the missing-library test shows them loaded: the first two
// succeed, the third fails, and the fourth is never reached.
constexpr const char* kLibraries[] = {"AirTrafficHost.dll", "MobileDevice.dll",
                                      "iTunesMobileDevice.dll", "CoreFoundation.dll"};

// overwrite_existing makes copying over a file that is already there replace it instead of
// throwing.
void CopyLibrary(const std::string& name, const std::string& to) {
    fs::copy_file(sim::SimulatedAppleFolder() + "/" + name, to + "/" + name,
                  fs::copy_options::overwrite_existing);
}

// An unset PATH reads as "", so the before-and-after comparisons still work when the variable is
// absent.
std::string Path() {
    return platform::GetEnvironmentVariable("PATH").value_or("");
}

// What separates the entries of an inherited PATH besides ';' (Windows has only ';').
#ifdef _WIN32
constexpr const char* kInheritedSeparator = ";";
#else
// The loader test appends this separator to its last entry before "/bin", so the search meets the
// separator an inherited PATH uses on this platform.
constexpr const char* kInheritedSeparator = ":";
#endif

} // namespace

// Each folder combination runs in a fresh process, because preparing the environment happens at
// most once per process.
TEST(Binding, MissingFolderFailsAndLeavesPathAlone) {
    struct Case {
        const char* what;
        bool deviceSupport;
        bool applicationSupport;
    };
    for (Case c : {Case{"no folders", false, false}, Case{"no device support", false, true},
                   Case{"no application support", true, false}}) {
        SCOPED_TRACE(c.what);
        InOwnProcess([&] {
            SimWorld world;
            std::string folder = sim::SimulatedAppleFolder();
            // An empty string leaves that support folder unregistered; the simulated folder fills
            // the other one.
            ASSERT_TRUE(sim::InstallAppleSupport(
                {c.deviceSupport ? folder : "", c.applicationSupport ? folder : ""}));
            std::string before = Path();
            EXPECT_EQ(MdPrepareEnvironment(), -1);
            // A failed preparation leaves PATH exactly as it was, with no entries half-added.
            EXPECT_EQ(Path(), before);
            // Subscribing without the folders also fails, with kMdErrorLibraries, and it too
            // leaves PATH untouched.
            EXPECT_EQ(MdSubscribe(devtest::ListenerLog::Listener), -1);
            EXPECT_EQ(MdLastError(), kMdErrorLibraries);
            EXPECT_EQ(Path(), before);
        });
    }
}

TEST(Binding, FolderThatIsNoTextCountsAsMissing) {
    InOwnProcess([] {
        SimWorld world;
        ASSERT_TRUE(sim::InstallSimulatedAppleSupport());
        // Overwriting InstallDir with the DWORD 7 keeps the key but makes the value a number, and
        // the preparation treats that like a missing folder.
        ASSERT_TRUE(platform::RegWriteDword(platform::Hive::LocalMachine,
                                            u"SOFTWARE\\Apple Inc.\\Apple Application Support",
                                            u"InstallDir", 7));
        std::string before = Path();
        EXPECT_EQ(MdPrepareEnvironment(), -1);
        EXPECT_EQ(Path(), before);
    });
}

TEST(Binding, FolderFoundUnderTheCurrentUserHive) {
    InOwnProcess([] {
        SimWorld world;
        // Both folders are registered only under the current-user hive, and the preparation still
        // finds them there.
        for (auto key : {u"SOFTWARE\\Apple Inc.\\Apple Mobile Device Support",
                         u"SOFTWARE\\Apple Inc.\\Apple Application Support"})
            ASSERT_TRUE(platform::RegWriteString(platform::Hive::CurrentUser, key, u"InstallDir",
                                                 u"/user/apple"));
        platform::SetEnvironmentVariable("windir", "/win");
        platform::SetEnvironmentVariable("PATH", "/bin");
        EXPECT_EQ(MdPrepareEnvironment(), 0);
        // PATH is built from the device support folder, the application support folder, an empty
        // entry, windir plus "\\system32", and then the old PATH; "/user/apple" appears twice
        // because both keys hold it.
        EXPECT_EQ(Path(), "/user/apple;/user/apple;;/win\\system32;/bin");
    });
}

TEST(Binding, PathTextWithAndWithoutWindir) {
    InOwnProcess([] {
        SimWorld world;
        ASSERT_TRUE(sim::InstallAppleSupport({"/apple/mds", "/apple/aas"}));
        platform::SetEnvironmentVariable("windir", "/windows");
        // The old PATH keeps its ':' because it is appended as one piece after the new
        // ';'-separated entries.
        platform::SetEnvironmentVariable("PATH", "/usr/bin:/bin");
        ASSERT_EQ(MdPrepareEnvironment(), 0);
        EXPECT_EQ(Path(), "/apple/mds;/apple/aas;;/windows\\system32;/usr/bin:/bin");
        // Once per process: a second call changes nothing.
        EXPECT_EQ(MdPrepareEnvironment(), 0);
        EXPECT_EQ(Path(), "/apple/mds;/apple/aas;;/windows\\system32;/usr/bin:/bin");
    });
    InOwnProcess([] {
        SimWorld world;
        ASSERT_TRUE(sim::InstallAppleSupport({"/apple/mds", "/apple/aas"}));
        // With windir unset, the preparation sets it to the literal text "%SystemRoot%" and puts
        // that text into the system32 entry, as the next two checks show.
        platform::SetEnvironmentVariable("windir", std::nullopt);
        platform::SetEnvironmentVariable("PATH", "/bin");
        ASSERT_EQ(MdPrepareEnvironment(), 0);
        EXPECT_EQ(platform::GetEnvironmentVariable("windir"), "%SystemRoot%");
        EXPECT_EQ(Path(), "/apple/mds;/apple/aas;;%SystemRoot%\\system32;/bin");
    });
}

// Each case gives the state before, whether starting is refused for lack of rights, the start
// error, the expected result and the state after. The result is 0 for a service already running or
// started, -2 when a stopped service may not be started, and -1 when a start fails or there is no
// service.
TEST(Binding, ServiceCodes) {
    InOwnProcess([] {
        SimWorld world;
        using platform::ServiceState;
        struct Case {
            const char* what;
            ServiceState state;
            bool restricted;
            uint32_t startError;
            int expected;
            ServiceState after;
        };
        const Case cases[] = {
            {"running", ServiceState::Running, false, 0, 0, ServiceState::Running},
            {"stopped, started", ServiceState::Stopped, false, 0, 0, ServiceState::Running},
            {"running, no start rights", ServiceState::Running, true, 0, 0, ServiceState::Running},
            {"stopped, no start rights", ServiceState::Stopped, true, 0, -2, ServiceState::Stopped},
            {"stopped, start fails", ServiceState::Stopped, false, 1058, -1, ServiceState::Stopped},
            {"absent", ServiceState::Absent, false, 0, -1, ServiceState::Absent},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            if (!platform::ServicesAreStandIns()) {
                // A real service's rights are the system's, not ours to set.
                if (c.restricted)
                    continue;
                ASSERT_TRUE(sim::InstallAppleSupport({"", "", c.state}));
                // On a real system, only the case whose start error equals ERROR_SERVICE_DISABLED
                // needs more: registering the service program again, with true as the last
                // argument, is what makes its start fail. The other cases have a start error of 0.
                if (c.startError == platform::ERROR_SERVICE_DISABLED) { // the failure made here
                    ASSERT_EQ(platform::RegisterServiceProgram(u"Apple Mobile Device",
                                                               sim::SimulatedAppleServiceProgram(),
                                                               true),
                              platform::ERROR_SUCCESS);
                }
            } else {
                ASSERT_TRUE(platform::SetServiceStandIn(u"Apple Mobile Device", c.state,
                                                        c.restricted, c.startError));
            }
            EXPECT_EQ(MdEnsureDeviceService(), c.expected);
            // The state after shows that MdEnsureDeviceService starts a stopped service when it
            // may, and leaves it stopped when the start is refused or fails.
            EXPECT_EQ(platform::QueryServiceState(u"Apple Mobile Device"), c.after);
        }
    });
}

TEST(Binding, SubscribeReportsAServiceThatCannotRun) {
    if (!platform::ServicesAreStandIns())
        GTEST_SKIP() << "a real service's rights are the system's: no restricted one can be made";
    InOwnProcess([] {
        SimWorld world;
        std::string folder = sim::SimulatedAppleFolder();
        ASSERT_TRUE(sim::InstallAppleSupport(
            {folder, folder, platform::ServiceState::Stopped, /*serviceRestricted=*/true}));
        // The service check comes before any library is loaded: the subscription returns -2 with
        // kMdErrorService, and the entry table's CoreFoundation handle stays null.
        EXPECT_EQ(MdSubscribe(devtest::ListenerLog::Listener), -2);
        EXPECT_EQ(MdLastError(), kMdErrorService);
        EXPECT_EQ(MdEntries().coreFoundation, nullptr); // nothing was loaded
    });
}

TEST(Binding, MissingThirdLibraryThenRetryLoadsOnlyTheRest) {
    InOwnProcess([] {
        SimWorld world;
        // This private folder gets three of the four libraries and is registered in place of the
        // full simulated folder.
        std::string folder = world.folder() + "/apple";
        fs::create_directories(folder);
        for (const char* name : kLibraries)
            if (std::string(name) != "iTunesMobileDevice.dll")
                CopyLibrary(name, folder);
        ASSERT_TRUE(sim::InstallSimulatedAppleSupport(folder));
        ASSERT_EQ(MdPrepareEnvironment(), 0);

        MdEntryTable& table = MdEntries();
        // The bind stops at the first library that cannot be loaded and reports -1 with the
        // loader's not-found error, keeping the handles of the libraries it has already loaded.
        EXPECT_EQ(MdBindEntryPoints(), -1);
        EXPECT_EQ(platform::GetLastError(), platform::ERROR_MOD_NOT_FOUND);
        void* first = table.airTrafficHost;
        void* second = table.mobileDevice;
        EXPECT_NE(first, nullptr);
        EXPECT_NE(second, nullptr);
        EXPECT_EQ(table.iTunesMobileDevice, nullptr);
        // CoreFoundation comes after the missing library, so it is never tried.
        EXPECT_EQ(table.coreFoundation, nullptr);

        // Without the first two files a retry can only work if it does not load them again.
        // (Windows keeps a loaded library's file: there the unchanged handles below show it.)
        std::error_code inUse;
        // The error_code overload keeps a failed removal, such as of a file still in use, from
        // throwing; either way, the retry must not need these files.
        fs::remove(folder + "/AirTrafficHost.dll", inUse);
        fs::remove(folder + "/MobileDevice.dll", inUse);
        CopyLibrary("iTunesMobileDevice.dll", folder);
        // The retry loads only the modules whose fields are still null, so the kept handles stay
        // equal, and the third library and CoreFoundation, now present, get bound along with their
        // entry points.
        EXPECT_EQ(MdBindEntryPoints(), 0);
        EXPECT_EQ(table.airTrafficHost, first);
        EXPECT_EQ(table.mobileDevice, second);
        EXPECT_NE(table.iTunesMobileDevice, nullptr);
        EXPECT_NE(table.coreFoundation, nullptr);
        EXPECT_NE(table.AMDeviceConnect, nullptr);
        EXPECT_NE(table.CFRelease, nullptr);
    });
}

TEST(Binding, EntryTableHoldsExportsAndNullsForTheRest) {
    InOwnProcess([] {
        SimWorld world;
        ASSERT_TRUE(sim::InstallSimulatedAppleSupport());
        ASSERT_EQ(MdPrepareEnvironment(), 0);
        // On failure, the loader's last error is printed.
        ASSERT_EQ(MdBindEntryPoints(), 0) << platform::GetLastError();
        MdEntryTable& t = MdEntries();
        // Called entries, one of each library's kinds.
        EXPECT_NE(t.ATHostConnectionGetCurrentSessionNumber, nullptr);
        EXPECT_NE(t.AMDeviceCreateFromProperties, nullptr);
        EXPECT_NE(t.AMDeviceNotificationSubscribe, nullptr);
        EXPECT_NE(t.AFCFileRefRead, nullptr);
        EXPECT_NE(t.CFPropertyListCreateFromXMLData, nullptr);
        EXPECT_NE(t.kCFTypeArrayCallBacks, nullptr);
        EXPECT_NE(t.kCFAllocatorNull, nullptr); // the address of the exported variable
        // Values: the objects themselves.
        ASSERT_NE(t.kCFBooleanTrue, nullptr);
        // The boolean constants hold the objects themselves, so they can be passed straight to
        // CFBooleanGetValue and CFGetTypeID through the table.
        EXPECT_EQ(t.CFBooleanGetValue(t.kCFBooleanTrue), 1);
        EXPECT_EQ(t.CFBooleanGetValue(t.kCFBooleanFalse), 0);
        EXPECT_EQ(t.CFGetTypeID(t.kCFBooleanTrue), t.CFBooleanGetTypeID());
        // Names the replacement libraries do not export stay null.
        EXPECT_EQ(t.ATHostConnectionDestroy, nullptr);
        EXPECT_EQ(t.AFCFileRefWrite, nullptr);
        EXPECT_EQ(t.AMDeviceInstallApplication, nullptr);
        EXPECT_EQ(t.CFDateCreate, nullptr);
        // A second bind is a no-op.
        void* cf = t.coreFoundation;
        // The second bind returns 0 without reloading, so the CoreFoundation handle keeps its
        // value.
        EXPECT_EQ(MdBindEntryPoints(), 0);
        EXPECT_EQ(t.coreFoundation, cf);
    });
}

TEST(Binding, LoadLibraryReportsTheLoadersError) {
    InOwnProcess([] {
        SimWorld world;
        std::ofstream(world.folder() + "/Fake.dll") << "not a library";
        // PATH holds an unexpanded system32 entry, an empty entry, the test folder with Fake.dll,
        // and the simulated Apple folder followed by the platform's inherited separator and
        // "/bin".
        platform::SetEnvironmentVariable("PATH", "%SystemRoot%\\system32;;" + world.folder() + ";" +
                                                     sim::SimulatedAppleFolder() +
                                                     kInheritedSeparator + "/bin");
        EXPECT_EQ(MdLoadLibrary(u"Nowhere.dll"), nullptr);
        EXPECT_EQ(platform::GetLastError(), platform::ERROR_MOD_NOT_FOUND);
        EXPECT_EQ(MdLoadLibrary(u"Fake.dll"), nullptr);
        // Fake.dll is found but holds text, and the loader's own error for it, which differs from
        // the not-found error, reaches GetLastError.
        EXPECT_EQ(platform::GetLastError(), 193u);
        // CoreFoundation.dll is found in the simulated Apple folder, even though that entry is
        // followed by the inherited separator and not by ';'.
        EXPECT_NE(MdLoadLibrary(u"CoreFoundation.dll"), nullptr);
    });
}

TEST(Binding, NotOnTheDefaultSearchPath) {
    // The libraries are only ever found through the registry and PATH.
    InOwnProcess([] {
        SimWorld world;
        platform::SetEnvironmentVariable("PATH", "/bin");
        // With neither the registry nor any PATH entry naming the Apple folder, the library is not
        // found even though it exists.
        EXPECT_EQ(MdLoadLibrary(u"CoreFoundation.dll"), nullptr);
    });
}

TEST(Binding, OwnProcessCarriesFailuresBack) {
    // Every test here relies on the child's failures reaching the parent.
    EXPECT_NE(devtest::RunInChild([] {
                  ADD_FAILURE() << "expected: a failure in the child";
              }).find("reported failures"),
              std::string::npos);
    EXPECT_NE(devtest::RunInChild([] { abort(); }).find("died"), std::string::npos);
    EXPECT_EQ(devtest::RunInChild([] {}), "");
}
