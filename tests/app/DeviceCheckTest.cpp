// The device checks of the first phase against the replacement Apple libraries and a catalogue
// served on loopback: versions, kinds, enterprise entries, the installed-version probe, and the
// polling of a locked or unplugged device.
#include <gtest/gtest.h>

#include <thread>

#include "app/InstallApp.h"
#include "app/WorkflowPause.h"
#include "platform/Files.h"
#include "sim/download/DownloadService.h"
#include "tests/app/WorkflowWorld.h"

namespace {

using app::InstallApp;
using wftest::Jailbreak;
using wftest::SimPhone;
using wftest::TestEntry;
using wftest::TestPackage;

// Passed to SetWorkflowPause so the workflow's pauses return at once.
void NoPause(uint32_t) {}

// Builds a catalogue entry whose defaults are version 1.0, the Test.app path and an empty list of
// unsupported versions.
TestEntry Entry(std::string kind, std::string pack, std::string version = "1.0",
                std::string testpath = "/Applications/Test.app", std::vector<int> nonsupport = {}) {
    return TestEntry{std::move(kind), std::move(pack), std::move(version), std::move(testpath),
                     std::move(nonsupport)};
}

// The devices, the catalogue on loopback and the application object started on a recording
// receiver, with the catalogue loaded and the first device announced (10101).
struct CheckWorld {
    CheckWorld(const std::vector<SimPhone>& phones, const std::vector<TestPackage>& packages,
               bool entmodel = false)
        : world(phones) {
        // An empty entmodel file in the executable folder is what the entmodel cases rely on; each
        // of them logs "use entmodel" once.
        if (entmodel)
            platform::WriteFileAtomically(world.folder() + "/entmodel", "");
        service.SetRoute(std::string(sim::kCataloguePath),
                         sim::CatalogueRoute(wftest::CatalogueJson(packages), sim::BodyForm::AsIs));
        EXPECT_TRUE(service.Start());
        app::SetWorkflowPause(&NoPause);
        app = &InstallApp::Instance(); // never destroyed, as in the program
        app::InstallAppOptions options;
        options.executableDir = world.folder();
        options.catalogue.url = service.Url(sim::kCataloguePath);
        EXPECT_EQ(app->Start(receiver.window(), app::WM_INSTALL_MSG, options), 0);
        // The catalogue is queried on this thread, so it is loaded before any device check runs.
        app->catalogue().QuaryDownloadURL();
        EXPECT_TRUE(app->catalogue().loaded());
        bool attached = false;
        for (const auto& phone : phones)
            attached = attached || phone.attached;
        // With no attached phone no DEF_MESS_SHOWFIRSTDLG comes, so waiting would only time out.
        if (attached) {
            EXPECT_TRUE(receiver.WaitForCode(app::DEF_MESS_SHOWFIRSTDLG));
        }
        receiver.Drain();
        // Everything drained so far, including the announcement, is skipped by Since.
        before = receiver.Summary().size();
    }
    // What arrived since the device was announced.
    std::vector<std::string> Since() {
        receiver.Drain();
        auto all = receiver.Summary();
        // Drains first so records posted by a check that just returned are included.
        return std::vector<std::string>(all.begin() + before, all.end());
    }

    wftest::DeviceWorld world;
    sim::DownloadService service;
    wftest::RecordingReceiver receiver;
    InstallApp* app = nullptr;
    size_t before = 0;
};

// The records of a full pass: check items 3, 5, 7, 9 and 15, then 10123.
const std::vector<std::string> kPassed = {"10151 type 3", "10151 type 5",  "10151 type 7",
                                          "10151 type 9", "10151 type 15", "10123"};

// A refusal stops after items 3 and 5, with the given 10107 record last.
std::vector<std::string> Refused(const std::string& error) {
    return {"10151 type 3", "10151 type 5", error};
}

SimPhone Phone(const std::string& version, const std::string& kind = "iPhone") {
    SimPhone phone;
    phone.version = version;
    phone.kind = kind;
    return phone;
}

// One package for iPhones with an enterprise entry, one without.
const std::vector<TestPackage> kWithEnt = {
    {"p", {Entry("iphone", "p.deb"), Entry("ent", "p-ent.deb")}}};
const std::vector<TestPackage> kWithoutEnt = {{"p", {Entry("iphone", "p.deb")}}};

// Runs each row through a fresh world with one phone; the check's result, its records, enterprise
// mode and log lines must all match the row.
TEST(DeviceChecks, VersionRangesAndEnterpriseEntries) {
    struct Case {
        const char* version;
        const std::vector<TestPackage>* packages;
        bool entmodel;
        bool passes;
        bool enterprise;
        const char* refusal; // when it does not pass
    };
    // Each refusal carries the device version packed as major, minor and patch bytes in progress:
    // 4.3 gives 0x040300 = 262912, 5.0.1 gives 0x050001 = 327681 and 6.1.3 gives 0x060103 =
    // 393475. By these rows 4.3 is refused even with an enterprise entry, 5.0.1, 5.1.0 and 6.1.3
    // pass only through an enterprise entry, 5.1.1 to 6.1.2 pass on the plain entry, and with
    // entmodel 6.0 needs the enterprise entry.
    const Case cases[] = {
        {"4.3", &kWithEnt, false, false, false, "10107 error 900001 progress 262912"},
        {"5.0.1", &kWithEnt, false, true, true, ""},
        {"5.0.1", &kWithoutEnt, false, false, false, "10107 error 900001 progress 327681"},
        {"5.1.0", &kWithEnt, false, true, true, ""},
        {"5.1.0", &kWithoutEnt, false, false, false, "10107 error 900001 progress 327936"},
        {"5.1.1", &kWithoutEnt, false, true, false, ""},
        {"6.0", &kWithoutEnt, false, true, false, ""},
        {"6.1.2", &kWithoutEnt, false, true, false, ""},
        {"6.1.3", &kWithEnt, false, true, true, ""},
        {"6.1.3", &kWithoutEnt, false, false, false, "10107 error 900001 progress 393475"},
        {"6.0", &kWithEnt, true, true, true, ""},
        {"6.0", &kWithoutEnt, true, false, false, "10107 error 900001 progress 393216"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.entmodel ? " entmodel" : "") +
                     (c.packages == &kWithEnt ? " with ent" : " without ent"));
        // Each case builds its world inside devtest::InOwnProcess, as CheckWorld takes the
        // InstallApp instance that is never destroyed.
        devtest::InOwnProcess([&] {
            CheckWorld check({Phone(c.version)}, *c.packages, c.entmodel);
            EXPECT_EQ(check.app->CheckDealDeviceAbleInstall(), c.passes);
            EXPECT_EQ(check.Since(), c.passes ? kPassed : Refused(c.refusal));
            EXPECT_EQ(check.app->enterpriseMode(), c.enterprise);
            EXPECT_EQ(check.world.log().Count("use entmodel"), c.entmodel ? 1 : 0);
            // Only a refused case logs its version error, and only once.
            int refusals = c.passes ? 0 : 1;
            EXPECT_EQ(
                check.world.log().Count("Device Version " + std::string(c.version) + " Error"),
                refusals);
        });
    }
}

TEST(DeviceChecks, UnreadableVersionIsLookedUpTwiceThenRefused) {
    devtest::InOwnProcess([] {
        // An empty version string is refused with 900001 and no progress, and is logged as version
        // 0.
        CheckWorld check({Phone("")}, kWithEnt);
        EXPECT_FALSE(check.app->CheckDealDeviceAbleInstall());
        EXPECT_EQ(check.Since(), Refused("10107 error 900001"));
        EXPECT_EQ(check.world.log().Count("miIOSVersion Error !!!"), 1);
        EXPECT_EQ(check.world.log().Count("Ios Version 0"), 1);
    });
}

TEST(DeviceChecks, UnsupportedVersionListStopsAtTheFirstZero) {
    const std::vector<TestPackage> packages = {
        {"p", {Entry("iphone", "p.deb", "1.0", "/Applications/P.app", {0x060000, 0, 0x060101})}}};
    struct Case {
        const char* version;
        bool passes;
    };
    // 6.0 matches the first item and is refused with progress 393216; 6.1.1 is listed only after
    // the 0 and passes, and 6.1 (0x060100) is not listed at all.
    for (const Case& c : {Case{"6.0", false}, Case{"6.1.1", true}, Case{"6.1", true}}) {
        SCOPED_TRACE(c.version);
        devtest::InOwnProcess([&] {
            CheckWorld check({Phone(c.version)}, packages);
            EXPECT_EQ(check.app->CheckDealDeviceAbleInstall(), c.passes);
            EXPECT_EQ(check.Since(),
                      c.passes ? kPassed : Refused("10107 error 900001 progress 393216"));
        });
    }
}

TEST(DeviceChecks, PackageForAnotherKindRefusesTheDevice) {
    devtest::InOwnProcess([] {
        // An ipad-only package against an iPhone is refused with 900009 after items 3 and 5.
        CheckWorld check({Phone("6.0")}, {{"pad", {Entry("ipad", "pad.deb")}}});
        EXPECT_FALSE(check.app->CheckDealDeviceAbleInstall());
        EXPECT_EQ(check.Since(), Refused("10107 error 900009"));
        EXPECT_EQ(check.world.log().Count("Device Error"), 1);
    });
}

TEST(DeviceChecks, InstalledOnlyCountsOnAJailbrokenDevice) {
    struct Case {
        const char* what;
        Jailbreak jailbreak;
        const char* installedVersion;
        bool installed;
        bool jailbroken;
    };
    // Only a jailbroken device (Afc2 or Afck) has its installed version read; only an equal
    // version counts as installed, which refuses the device with 900005 after item 7.
    const Case cases[] = {
        {"afc2, same version", Jailbreak::Afc2, "2.0", true, true},
        {"afck, same version", Jailbreak::Afck, "2.0", true, true},
        {"afc2, other version", Jailbreak::Afc2, "1.9", false, true},
        {"afc2, not installed", Jailbreak::Afc2, "", false, true},
        {"plain, same version", Jailbreak::None, "2.0", false, false},
    };
    const std::vector<TestPackage> packages = {
        {"p", {Entry("all", "p.deb", "2.0", "/Applications/P.app")}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devtest::InOwnProcess([&] {
            SimPhone phone = Phone("6.0");
            phone.jailbreak = c.jailbreak;
            // An empty installedVersion leaves the app off the phone.
            if (c.installedVersion[0]) {
                phone.appPath = "/Applications/P.app";
                phone.appVersion = c.installedVersion;
            }
            CheckWorld check({phone}, packages);
            // Taken after the world is built, so only objects the check creates and keeps are
            // compared.
            long objects = devtest::LiveObjects();
            // An installed app makes the check fail, so its result is the negation of installed.
            EXPECT_EQ(check.app->CheckDealDeviceAbleInstall(), !c.installed);
            // The probe closes every service and file-service connection it opened.
            EXPECT_EQ(devtest::LiveObjects(), objects);
            EXPECT_EQ(check.app->IsJailbroken(), c.jailbroken);
            if (c.installed) {
                EXPECT_EQ(check.Since(),
                          (std::vector<std::string>{"10151 type 3", "10151 type 5", "10151 type 7",
                                                    "10107 error 900005"}));
                // The logged number is the phone's 6.0 packed as 0x060000.
                EXPECT_EQ(check.world.log().Count("Device IsInstall 393216"), 1);
            } else {
                EXPECT_EQ(check.Since(), kPassed);
            }
            // The probe only reads the installed version on a jailbroken device.
            EXPECT_EQ(check.world.log().Count("In Pack APP Ver '2.0' Dev Ver '" +
                                              std::string(c.installedVersion) + "'"),
                      c.jailbroken ? 1 : 0);
        });
    }
}

// Counts the messages equal to text.
int CountOf(const std::vector<std::string>& messages, const std::string& text) {
    return static_cast<int>(std::count(messages.begin(), messages.end(), text));
}

TEST(DeviceChecks, LockedDeviceIsPolledUntilUnlocked) {
    devtest::InOwnProcess([] {
        SimPhone phone = Phone("6.0");
        phone.locked = true;
        CheckWorld check({phone}, kWithoutEnt);
        bool passed = false;
        // The check blocks while the device stays locked, so it runs on its own thread while the
        // receiver pumps here; passed is read only after join.
        std::thread checks([&] { passed = check.app->CheckDealDeviceAbleInstall(); });
        // Several polls while it stays locked, then the unlock.
        EXPECT_TRUE(check.receiver.WaitFor([&](const auto&) {
            auto since = check.Since();
            return CountOf(since, "10103") == 1 && CountOf(since, "10151 type 3") >= 3;
        }));
        ASSERT_EQ(devtest::Control("unlock phone"), 0);
        EXPECT_TRUE(check.receiver.WaitForCode(app::DEF_MESS_DEVICECHECKSUCCESS));
        checks.join();
        EXPECT_TRUE(passed);
        auto since = check.Since();
        // At least the first two records and the six of a pass.
        ASSERT_GE(since.size(), 8u);
        EXPECT_EQ(since[0], "10151 type 3");
        EXPECT_EQ(since[1], "10103");
        // While locked: only check item 3 again; then the pass goes on.
        auto tail = std::vector<std::string>(since.end() - 6, since.end());
        EXPECT_EQ(tail, kPassed);
        // Every record between 10103 and the final six is a repeated item 3; the bound i + 6 <
        // size stops before the tail.
        for (size_t i = 2; i + 6 < since.size(); ++i)
            EXPECT_EQ(since[i], "10151 type 3") << i;
        EXPECT_EQ(CountOf(since, "10103"), 1);
        EXPECT_EQ(check.world.log().Count("Device Lock"), 1);
    });
}

TEST(DeviceChecks, UnpluggedDeviceIsAwaitedUntilPluggedBack) {
    devtest::InOwnProcess([] {
        CheckWorld check({Phone("6.0")}, kWithoutEnt);
        std::string id = check.app->CurrentDeviceId();
        ASSERT_EQ(id, "phone-udid-0001");
        ASSERT_EQ(devtest::Control("unplug phone"), 0);
        // The removal reaches the watcher on the device thread; the pump's timer rechecks.
        ASSERT_TRUE(check.receiver.WaitFor([&](const auto&) { return !check.app->IsMapped(id); }));
        bool passed = false;
        std::thread checks([&] { passed = check.app->CheckDealDeviceAbleInstall(); });
        EXPECT_TRUE(
            check.receiver.WaitForCode(app::DEF_MESS_SHOWERRORDLG, app::kErrorDeviceDisconnected));
        ASSERT_EQ(devtest::Control("plug phone"), 0);
        EXPECT_TRUE(check.receiver.WaitForCode(app::DEF_MESS_DEVICECHECKSUCCESS));
        checks.join();
        EXPECT_TRUE(passed);
        auto since = check.Since();
        // The disconnect is reported once as 900003, then the pass resumes after replugging.
        EXPECT_EQ(since.front(), "10107 error 900003");
        EXPECT_EQ(CountOf(since, "10107 error 900003"), 1);
        EXPECT_EQ(std::vector<std::string>(since.end() - 6, since.end()), kPassed);
        EXPECT_EQ(check.world.log().Count("Device DISCONNECT"), 1);
        // The replugged device is the same one: still served, announced only once.
        EXPECT_EQ(check.app->CurrentDeviceId(), id);
        EXPECT_EQ(CountOf(check.receiver.Summary(), "10101"), 1);
    });
}

TEST(DeviceChecks, WithoutADeviceThePollingEndsWhenTheWorkflowStops) {
    devtest::InOwnProcess([] {
        SimPhone absent = Phone("6.0");
        absent.attached = false;
        CheckWorld check({absent}, kWithoutEnt);
        // Starts true so a false after join shows the check returned false once Stop ended its
        // polling.
        bool passed = true;
        std::thread checks([&] { passed = check.app->CheckDealDeviceAbleInstall(); });
        EXPECT_TRUE(
            check.receiver.WaitForCode(app::DEF_MESS_SHOWERRORDLG, app::kErrorDeviceDisconnected));
        check.app->Stop();
        checks.join();
        EXPECT_FALSE(passed);
        EXPECT_EQ(check.Since(), (std::vector<std::string>{"10107 error 900003"}));
        // With no device ever announced, no device id is set.
        EXPECT_EQ(check.app->CurrentDeviceId(), "");
    });
}

TEST(DeviceChecks, OnlyTheFirstDeviceIsServed) {
    devtest::InOwnProcess([] {
        SimPhone first = Phone("6.0");
        SimPhone second = Phone("6.1.2");
        second.handle = "second";
        second.udid = "second-udid";
        // The second phone starts unplugged so the first is the one announced.
        second.attached = false;
        CheckWorld check({first, second}, kWithoutEnt);
        ASSERT_EQ(devtest::Control("plug second"), 0);
        ASSERT_TRUE(
            check.receiver.WaitFor([&](const auto&) { return check.app->DeviceCount() == 2; }));
        ASSERT_TRUE(check.receiver.WaitFor([&](const auto&) {
            // The later device logs that the first-device dialog is not shown for it.
            return check.world.log().Count("calling not show first dlg") == 1;
        }));
        EXPECT_EQ(check.app->CurrentDeviceId(), "phone-udid-0001");
        // The served device leaves: the second becomes current but is not served.
        ASSERT_EQ(devtest::Control("unplug phone"), 0);
        ASSERT_TRUE(check.receiver.WaitFor([&](const auto&) {
            return check.app->CurrentDevice() == devtest::DeviceHandle("second");
        }));
        // The served id stays the first phone's even though the current handle moved, and
        // CheckDevice reports the disconnected state.
        EXPECT_EQ(check.app->CurrentDeviceId(), "phone-udid-0001");
        EXPECT_EQ(check.app->CheckDevice(), InstallApp::kStateDisconnected);
        EXPECT_EQ(CountOf(check.receiver.Summary(), "10101"), 1);
        // Only the first device's id is logged.
        EXPECT_EQ(check.world.log().Count("DEVID=phone-udid-0001"), 1);
        EXPECT_EQ(check.world.log().Count("DEVID=second-udid"), 0);
    });
}

} // namespace
