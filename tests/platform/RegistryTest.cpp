#include <gtest/gtest.h>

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
    testsupport::TempDir dir;
    testsupport::ScopedEnv env{"VIGIL_REGISTRY", dir / "sub/registry.json"};
};

#ifndef _WIN32
TEST_F(RegistryTest, MissingFileHasNoKeysAndTheFirstWriteCreatesIt) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(Hive::LocalMachine, u"SOFTWARE\\X", KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    ASSERT_TRUE(RegWriteString(Hive::LocalMachine, u"SOFTWARE\\X", u"V", u"wert"));
    EXPECT_TRUE(PathExists(dir / "sub/registry.json"));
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
    auto text = ReadWholeFile(dir / "sub/registry.json");
    ASSERT_TRUE(text);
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
    auto text = ReadWholeFile(dir / "sub/registry.json");
    EXPECT_NE(text->find("\"type\" : 4"), std::string::npos) << *text;
    EXPECT_NE(text->find("\"data\" : \"007fff\""), std::string::npos) << *text;
#endif
}

#ifndef _WIN32
TEST_F(RegistryTest, ADamagedFileReadsAsEmptyAndIsNeverOverwritten) {
    CreateDirectory(dir / "sub");
    const std::string damaged = "{\"HKEY_LOCAL_MACHINE\": {\"K\": {\"V\": \"x\"}"; // cut short
    ASSERT_TRUE(WriteFileAtomically(dir / "sub/registry.json", damaged));
    EXPECT_EQ(RegReadString(Hive::LocalMachine, u"K", u"V"), std::nullopt);
    EXPECT_FALSE(RegWriteString(Hive::LocalMachine, u"K", u"V", u"y"));
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(Hive::LocalMachine, u"New", KEY_ALL_ACCESS, &key), ERROR_WRITE_FAULT);
    EXPECT_EQ(ReadWholeFile(dir / "sub/registry.json"), damaged);
}

TEST_F(RegistryTest, ServiceStandInAnswersStateRightsAndStart) {
    const std::u16string name = u"Apple Mobile Device";
    EXPECT_EQ(QueryServiceState(name), ServiceState::Absent);
    EXPECT_EQ(StartServiceByName(name), ERROR_SERVICE_DOES_NOT_EXIST);

    ASSERT_TRUE(SetServiceStandIn(name, ServiceState::Stopped));
    EXPECT_TRUE(CanControlService(name));
    EXPECT_EQ(StartServiceByName(name), ERROR_SUCCESS);
    EXPECT_EQ(QueryServiceState(name), ServiceState::Running);
    EXPECT_EQ(StartServiceByName(name), ERROR_SERVICE_ALREADY_RUNNING);

    ASSERT_TRUE(SetServiceStandIn(name, ServiceState::Stopped, /*restricted=*/true));
    EXPECT_FALSE(CanControlService(name));
    EXPECT_EQ(StartServiceByName(name), ERROR_ACCESS_DENIED);

    ASSERT_TRUE(SetServiceStandIn(name, ServiceState::Stopped, false, /*startError=*/1058));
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
    EXPECT_FALSE(SetServiceStandIn(name, ServiceState::Running)) << "no stand-in on Windows";
}
#endif

} // namespace
