/*
 * Checks app::IsSuiteInstalled against the registry values and a program image placed on disk.
 * Each test gets a temporary folder with a private registry file named through VIGIL_REGISTRY, and
 * the suite's two values are set aside while it runs. Register writes the install folder and
 * main-file values, and PlaceSuite writes an image with a version resource, or with none when the
 * version is empty. The tests cover the minimum-version boundary, the main-file value choosing
 * which program is examined, and a missing key leaving the output path alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/SuiteRegistration.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "sim/suite/VersionBlock.h"
#include "tests/support/RegistryValuesSetAside.h"
#include "tests/support/TempDir.h"

namespace {

using platform::Hive;

class SuiteRegistrationTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends only this helper, not the calling test. Both values go under the
    // same key, and calling it again overwrites them.
    void Register(const std::string& folder, const std::string& mainFile) {
        ASSERT_TRUE(platform::RegWriteString(Hive::LocalMachine, app::kSuiteKey, u"InstallPath",
                                             platform::Utf8ToUtf16(folder)));
        ASSERT_TRUE(platform::RegWriteString(Hive::LocalMachine, app::kSuiteKey, u"DebugMainFile",
                                             platform::Utf8ToUtf16(mainFile)));
    }
    void PlaceSuite(const std::string& path, const std::string& version) {
        // An empty version builds an image with no version resource at all, which the last case
        // below expects to count as not installed.
        auto image = sim::BuildPeImage(version.empty() ? std::vector<uint8_t>{}
                                                       : sim::BuildVersionInfo(version));
        // Every pass of the version loop overwrites the same path, so the check only ever sees the
        // current case's image.
        ASSERT_TRUE(platform::WriteFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size())));
    }

    testsupport::TempDir dir;
    // Members are built in declaration order, so dir exists before the registry file is named
    // inside it. They are torn down in reverse, so the set-aside values are restored before the
    // folder goes.
    testsupport::ScopedEnv registry{"VIGIL_REGISTRY", dir / "registry.json"};
    // On Windows the registry is the system's: the suite's values are put aside meanwhile.
    testsupport::RegistryValuesSetAside kept{app::kSuiteKey, {u"InstallPath", u"DebugMainFile"}};
};

TEST_F(SuiteRegistrationTest, TheSuiteCountsAsInstalledFromTheMinimumVersionOn) {
    struct Case {
        std::string version;
        bool installed;
    } cases[] = {
        {"2, 0, 7, 6", true},  {"2, 0, 7, 5", false}, {"2, 0, 10, 0", true},
        {"10, 0, 0, 0", true}, {"", false},
    };
    // An empty main-file value selects the default program, TarvoDesk.exe, in the registered
    // folder.
    Register(dir / "Tarvo", "");
    std::filesystem::create_directories(dir / "Tarvo");
    for (const Case& c : cases) {
        PlaceSuite(dir / "Tarvo/TarvoDesk.exe", c.version);
        std::string path;
        EXPECT_EQ(app::IsSuiteInstalled(&path), c.installed) << c.version;
        // The path is filled even when the version check fails, so it names the program that was
        // examined.
        EXPECT_EQ(path, dir / "Tarvo/TarvoDesk.exe");
    }
}

TEST_F(SuiteRegistrationTest, TheMainFileValueNamesTheProgram) {
    std::filesystem::create_directories(dir / "Tarvo");
    PlaceSuite(dir / "Tarvo/Main.exe", "2, 0, 8, 0");
    Register(dir / "Tarvo", "Main.exe");
    std::string path;
    EXPECT_TRUE(app::IsSuiteInstalled(&path));
    EXPECT_EQ(path, dir / "Tarvo/Main.exe");

    Register(dir / "Tarvo", ""); // empty: the default program, which is not there
    EXPECT_FALSE(app::IsSuiteInstalled(&path));
    // With an empty value the default name is still reported, even though no such file exists.
    EXPECT_EQ(path, dir / "Tarvo/TarvoDesk.exe");
}

TEST_F(SuiteRegistrationTest, WithoutTheKeyThePathIsLeftAlone) {
    // The key also holds the start gate's value, which a system registry may have: it is put
    // aside and the key removed while the test runs.
    testsupport::RegistryValuesSetAside gate{app::kSuiteKey, {u"ForSafeCheck"}};
    // With the key gone, the check reports false and never writes through the pointer. A null
    // pointer is also accepted.
    platform::RegDeleteKey(Hive::LocalMachine, app::kSuiteKey);
    std::string path = "untouched";
    EXPECT_FALSE(app::IsSuiteInstalled(&path));
    EXPECT_EQ(path, "untouched");
    EXPECT_FALSE(app::IsSuiteInstalled(nullptr));
}

} // namespace
