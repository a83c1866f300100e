/*
 * Tests the registry calls against the system registry on Windows and, elsewhere, against a JSON
 * file named by VIGIL_REGISTRY, which the fixture places in a fresh temporary folder. Covered:
 * keys and value names matched without regard to case, hives kept apart, the buffer-size rules of
 * RegQueryValueEx, and typed values with their form in the file. Damaged or oddly typed files must
 * read as empty and never be overwritten, writes through a symbolic link must reach the target,
 * and services must give their state answers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

// On Windows the calls reach the system's registry (the test prefix's own, under Wine); the
// checks of the stand-in's file run where the stand-in is.
class RegistryTest : public ::testing::Test {
protected:
    // Declared before env_, so the folder exists when env_ builds its path from it, and it is
    // removed only after env_ is torn down.
    testsupport::TempDir dir_;
    // The sub folder does not exist yet, so the first write must create it as well as the file.
    testsupport::ScopedEnv env_{"VIGIL_REGISTRY", dir_ / "sub/registry.json"};
};

#ifndef _WIN32
TEST_F(RegistryTest, MissingFileHasNoKeysAndTheFirstWriteCreatesIt) {
    HKEY key = nullptr;
    // Opening a key in a missing file fails with ERROR_FILE_NOT_FOUND, and the out-key stays null.
    EXPECT_EQ(RegOpenKeyEx(Hive::LocalMachine, u"SOFTWARE\\X", KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    ASSERT_TRUE(RegWriteString(Hive::LocalMachine, u"SOFTWARE\\X", u"V", u"wert"));
    EXPECT_TRUE(PathExists(dir_ / "sub/registry.json"));
}
#endif

TEST_F(RegistryTest, KeysAndValuesMatchWithoutRegardToCaseAndHivesStayApart) {
    ASSERT_TRUE(RegWriteString(Hive::LocalMachine, u"SOFTWARE\\Apple Inc.\\Support", u"InstallDir",
                               u"/opt/彩"));
    EXPECT_EQ(RegReadString(Hive::LocalMachine, u"software\\APPLE INC.\\support", u"installdir"),
              u"/opt/彩");
    EXPECT_EQ(RegReadString(Hive::CurrentUser, u"SOFTWARE\\Apple Inc.\\Support", u"InstallDir"),
              std::nullopt);
    // Writing through another spelling updates the same value instead of adding one.
    ASSERT_TRUE(RegWriteString(Hive::LocalMachine, u"SOFTWARE\\apple inc.\\SUPPORT", u"INSTALLDIR",
                               u"/new"));
    EXPECT_EQ(RegReadString(Hive::LocalMachine, u"SOFTWARE\\Apple Inc.\\Support", u"InstallDir"),
              u"/new");
#ifndef _WIN32
    auto text = ReadWholeFile(dir_ / "sub/registry.json");
    ASSERT_TRUE(text);
    // The old value is gone from the file, so the second write replaced the entry instead of
    // adding another. The value name is kept in its first spelling, "InstallDir".
    EXPECT_EQ(text->find("/opt/"), std::string::npos);
    EXPECT_NE(text->find("\"InstallDir\" : \"/new\""), std::string::npos) << *text;
#endif
}

TEST_F(RegistryTest, StringReadsFollowTheBufferSizeRules) {
    ASSERT_TRUE(RegWriteString(Hive::CurrentUser, u"K", u"S", u"abc"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(Hive::CurrentUser, u"K", KEY_READ, &key), ERROR_SUCCESS);
    uint32_t type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, u"S", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 8u); // three characters and the terminating zero
    char16_t small[2];
    size = sizeof small;
    // A buffer that is too small gives ERROR_MORE_DATA and sets size to the 8 bytes needed, so the
    // caller can retry with that size.
    EXPECT_EQ(RegQueryValueEx(key, u"S", &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);
    char16_t big[16] = {};
    size = sizeof big;
    EXPECT_EQ(RegQueryValueEx(key, u"S", &type, big, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(big), u"abc");
    EXPECT_EQ(RegQueryValueEx(key, u"missing", &type, big, &size), ERROR_FILE_NOT_FOUND);
    // A key opened for reading refuses writes.
    EXPECT_EQ(RegSetValueEx(key, u"S", REG_SZ, u"x", 4), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST_F(RegistryTest, TypedValuesRoundTripInTheirDocumentedForm) {
    ASSERT_TRUE(RegWriteDword(Hive::LocalMachine, u"K", u"D", 0xDEADBEEF));
    HKEY key = nullptr;
    // Opens the key K that RegWriteDword created just above, this time with write access for the
    // binary value.
    ASSERT_EQ(RegCreateKeyEx(Hive::LocalMachine, u"K", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const uint8_t blob[] = {0x00, 0x7F, 0xFF};
    ASSERT_EQ(RegSetValueEx(key, u"B", REG_BINARY, blob, 3), ERROR_SUCCESS);
    uint8_t back[8] = {};
    uint32_t type = 0, size = sizeof back;
    ASSERT_EQ(RegQueryValueEx(key, u"B", &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(0, memcmp(back, blob, 3));
    RegCloseKey(key);
    EXPECT_EQ(RegReadDword(Hive::LocalMachine, u"K", u"D"), 0xDEADBEEFu);
#ifndef _WIN32
    auto text = ReadWholeFile(dir_ / "sub/registry.json");
    // The DWORD entry is stored with type 4, and the binary value as lowercase hex of its bytes,
    // so 00 7F FF becomes "007fff".
    EXPECT_NE(text->find("\"type\" : 4"), std::string::npos) << *text;
    EXPECT_NE(text->find("\"data\" : \"007fff\""), std::string::npos) << *text;
#endif
}

#ifndef _WIN32
TEST_F(RegistryTest, ADamagedFileReadsAsEmptyAndIsNeverOverwritten) {
    CreateDirectory(dir_ / "sub");
    const std::string damaged = "{\"HKEY_LOCAL_MACHINE\": {\"K\": {\"V\": \"x\"}"; // cut short
    ASSERT_TRUE(WriteFileAtomically(dir_ / "sub/registry.json", damaged));
    EXPECT_EQ(RegReadString(Hive::LocalMachine, u"K", u"V"), std::nullopt);
    // An unparseable file refuses every write, and key creation reports ERROR_WRITE_FAULT; the
    // last check shows the damaged bytes are left exactly as they were.
    EXPECT_FALSE(RegWriteString(Hive::LocalMachine, u"K", u"V", u"y"));
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(Hive::LocalMachine, u"New", KEY_ALL_ACCESS, &key), ERROR_WRITE_FAULT);
    EXPECT_EQ(ReadWholeFile(dir_ / "sub/registry.json"), damaged);
}

// Hand-edited files with values, keys or hives of unexpected JSON types: every operation answers
// without throwing; a wrong value type reads as absent; a file whose structure is not sound is
// never written.
TEST_F(RegistryTest, UnexpectedJsonTypesReadAsAbsentAndNeverThrow) {
    const struct {
        const char* what;
        const char* file;
        bool writable; // a write elsewhere in the file succeeds
    } cases[] = {
        {"negative DWORD", R"({"HKEY_LOCAL_MACHINE": {"K": {"V": {"type": 4, "data": -1}}}})",
         true},
        {"fractional QWORD", R"({"HKEY_LOCAL_MACHINE": {"K": {"V": {"type": 11, "data": 1.5}}}})",
         true},
        {"multi-string of objects",
         R"({"HKEY_LOCAL_MACHINE": {"K": {"V": {"type": 7, "data": [{}]}}}})", true},
        {"type as text", R"({"HKEY_LOCAL_MACHINE": {"K": {"V": {"type": "4", "data": 1}}}})", true},
        {"string with a number", R"({"HKEY_LOCAL_MACHINE": {"K": {"V": {"type": 1, "data": 5}}}})",
         true},
        {"value as array", R"({"HKEY_LOCAL_MACHINE": {"K": {"V": [1, 2]}}})", true},
        {"value as null", R"({"HKEY_LOCAL_MACHINE": {"K": {"V": null}}})", true},
        {"key as string", R"({"HKEY_LOCAL_MACHINE": {"K": "text"}})", false},
        {"key as number", R"({"HKEY_LOCAL_MACHINE": {"K": 7, "Other": {}}})", false},
        {"hive as array", R"({"HKEY_LOCAL_MACHINE": ["K"]})", false},
        {"hive as string, other case", R"({"hkey_local_machine": "K"})", false},
        {"top level as array", R"([{"HKEY_LOCAL_MACHINE": {}}])", false},
    };
    for (const auto& c : cases) {
        std::string file = dir_ / "sub/registry.json";
        ASSERT_TRUE(CreateParentFolders(file));
        // Each case replaces the whole file, including any entries the previous case's writes
        // added.
        ASSERT_TRUE(WriteFileAtomically(file, c.file));
        uint32_t type = 0, size = 64;
        char16_t buffer[32] = {};
        HKEY key = nullptr;
        // Whether K opens depends on the case. When it does, the badly typed value must still look
        // absent to RegQueryValueEx.
        if (RegOpenKeyEx(Hive::LocalMachine, u"K", KEY_READ, &key) == ERROR_SUCCESS) {
            EXPECT_EQ(RegQueryValueEx(key, u"V", &type, buffer, &size), ERROR_FILE_NOT_FOUND)
                << c.what;
            RegCloseKey(key);
        }
        EXPECT_EQ(RegReadString(Hive::LocalMachine, u"K", u"V"), std::nullopt) << c.what;
        EXPECT_EQ(RegReadDword(Hive::LocalMachine, u"K", u"V"), std::nullopt) << c.what;
        // One write goes to a new key and one to a new value beside V. Both succeed only where the
        // damage is confined to a single value.
        EXPECT_EQ(RegWriteString(Hive::LocalMachine, u"New", u"N", u"n"), c.writable) << c.what;
        EXPECT_EQ(RegWriteDword(Hive::LocalMachine, u"K", u"W", 1), c.writable) << c.what;
        if (!c.writable) {
            EXPECT_EQ(ReadWholeFile(file), c.file) << c.what << ": the file stays as it was";
            // A refused write leaves a failure message, read through RegistryLastFailure, that
            // names the registry file.
            EXPECT_NE(RegistryLastFailure().find(file), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(RegReadString(Hive::LocalMachine, u"New", u"N"), u"n") << c.what;
        }
    }
}

// A registry file that is a symbolic link is written at its target: the link stays a link.
TEST_F(RegistryTest, ALinkedFileIsWrittenThroughToItsTarget) {
    ASSERT_TRUE(CreateParentFolders(dir_ / "elsewhere/x"));
    ASSERT_TRUE(CreateParentFolders(dir_ / "sub/x"));
    ASSERT_TRUE(WriteFileAtomically(dir_ / "elsewhere/real.json", "{}"));
    // The link is relative, so it resolves from the sub folder to elsewhere/real.json.
    ASSERT_EQ(symlink("../elsewhere/real.json", (dir_ / "sub/registry.json").c_str()), 0);
    ASSERT_TRUE(RegWriteString(Hive::CurrentUser, u"K", u"V", u"through"));
    struct stat st {};
    ASSERT_EQ(lstat((dir_ / "sub/registry.json").c_str(), &st), 0);
    // lstat looks at the link itself, so this shows the write changed the target's contents and
    // left the link in place.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(ReadWholeFile(dir_ / "elsewhere/real.json")->find("through"), std::string::npos);
    EXPECT_EQ(RegReadString(Hive::CurrentUser, u"K", u"V"), u"through");
}

TEST_F(RegistryTest, ServiceStandInAnswersStateRightsAndStart) {
    const std::u16string name = u"Apple Mobile Device";
    EXPECT_EQ(QueryServiceState(name), ServiceState::Absent);
    EXPECT_EQ(StartServiceByName(name), ERROR_SERVICE_DOES_NOT_EXIST);

    // Each SetServiceStandIn call sets the state, the restricted flag and the start error afresh;
    // the later calls depend on this.
    ASSERT_TRUE(SetServiceStandIn(name, ServiceState::Stopped));
    EXPECT_TRUE(CanControlService(name));
    EXPECT_EQ(StartServiceByName(name), ERROR_SUCCESS);
    EXPECT_EQ(QueryServiceState(name), ServiceState::Running);
    EXPECT_EQ(StartServiceByName(name), ERROR_SERVICE_ALREADY_RUNNING);

    ASSERT_TRUE(SetServiceStandIn(name, ServiceState::Stopped, /*restricted=*/true));
    EXPECT_FALSE(CanControlService(name));
    EXPECT_EQ(StartServiceByName(name), ERROR_ACCESS_DENIED);

    ASSERT_TRUE(SetServiceStandIn(name, ServiceState::Stopped, false, /*startError=*/1058));
    // A configured start error is returned as it is, and the state stays Stopped.
    EXPECT_EQ(StartServiceByName(name), 1058u);
    EXPECT_EQ(QueryServiceState(name), ServiceState::Stopped);

    ASSERT_TRUE(SetServiceStandIn(name, ServiceState::Absent));
    EXPECT_EQ(QueryServiceState(name), ServiceState::Absent);
}
#else
TEST_F(RegistryTest, TheServiceManagerAnswersForAMissingService) {
    const std::u16string name = u"Vigil Test Service That Is Not There";
    EXPECT_EQ(QueryServiceState(name), ServiceState::Absent);
    EXPECT_FALSE(CanControlService(name));
    EXPECT_EQ(StartServiceByName(name), ERROR_SERVICE_DOES_NOT_EXIST);
    // SetServiceStandIn fails here, so only the service manager's own answers are checked.
    EXPECT_FALSE(SetServiceStandIn(name, ServiceState::Running)) << "no stand-in on Windows";
}
#endif

} // namespace
