// Installed application info from Info.plist files on the device.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include "device/Device.h"
#include "tests/device/SimDevices.h"

using namespace device;
using devtest::InOwnProcess;
using devtest::SimWorld;

// MdDecipherNameTable fills a buffer of kMdNameTableSize bytes that holds NUL-terminated service
// names at two fixed offsets; the root name is the plain name with ".root" added.
TEST(AppInfo, NameTableHoldsTheTwoServiceNames) {
    uint8_t table[kMdNameTableSize];
    // A return of 0 is success; the two reads below treat each offset as the start of a
    // NUL-terminated string inside the table.
    EXPECT_EQ(MdDecipherNameTable(table), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(table + kMdServiceNameOffset), "com.vigil.bundlefiles");
    EXPECT_STREQ(reinterpret_cast<char*>(table + kMdRootServiceNameOffset),
                 "com.vigil.bundlefiles.root");
    // Deciphering is the keystream over the stored bytes: applied again it gives them back,
    // and they do not show the names.
    MdApplyNameCipher(table, sizeof table);
    // The whole table, NULs included, goes into the string, so find searches every byte and not
    // only up to the first terminator.
    std::string stored(reinterpret_cast<char*>(table), sizeof table);
    // npos shows that after the second application neither name appears anywhere in the stored
    // bytes, not even their shared "bundlefiles" part.
    EXPECT_EQ(stored.find("bundlefiles"), std::string::npos);
}

TEST(AppInfo, ReadsInfoPlists) {
    struct Case {
        const char* bundle;
        const char* identifier;
        const char* minimumOs;
        const char* version;
        const char* displayName;
    };
    // 127 characters plus the terminator fill the identifier field exactly; the LongId bundle is
    // one byte longer and expects an empty identifier, so an identifier that does not fit is
    // dropped whole rather than truncated.
    const std::string id127(127, 'c');
    // Empty expected strings are fields that come back as empty text while the read as a whole
    // still returns 0.
    const Case cases[] = {
        {"/Applications/Good.app", "com.example.good", "6.0", "2.4.1", "Good Café"},
        {"/Applications/Binary.app", "com.example.binary", "7.0", "9", "Binary"},
        {"/Applications/NameOnly.app", "com.example.name", "", "", "Named"},
        {"/Applications/ExecOnly.app", "com.example.exec", "", "", "ExecName"},
        {"/Applications/NoName.app", "com.example.none", "", "1", ""},
        // 128 bytes do not fit the identifier field; 127 do.
        {"/Applications/LongId.app", "", "", "1", "Long"},
        {"/Applications/FitId.app", id127.c_str(), "", "1", ""},
    };
    InOwnProcess([&] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        ASSERT_NE(iphone, nullptr);
        // The count is taken after the device has started, so only objects made by the reads below
        // can change it; the check after the loop shows that each read releases everything it
        // created.
        long baseline = devtest::LiveObjects();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.bundle);
            MdAppInfo info;
            // Filling every byte with '#' makes untouched bytes visible: each string field must be
            // overwritten with a terminated value, while the caller's areas must still hold '#'.
            memset(&info, '#', sizeof info);
            // The streamed MdLastError is only evaluated when the read fails, and it tells which
            // step refused the bundle.
            ASSERT_EQ(MdReadAppInfo(iphone, c.bundle, &info, 0), 0) << MdLastError();
            EXPECT_STREQ(info.bundleIdentifier, c.identifier);
            EXPECT_STREQ(info.minimumOsVersion, c.minimumOs);
            EXPECT_STREQ(info.bundleVersion, c.version);
            EXPECT_STREQ(info.displayName, c.displayName);
            // The caller's bytes are not touched.
            EXPECT_EQ(std::string(info.callerData, 32), std::string(32, '#'));
            EXPECT_EQ(std::string(info.callerTrailer, 16), std::string(16, '#'));
        }
        EXPECT_EQ(devtest::LiveObjects(), baseline) << "CoreFoundation objects leaked";
    });
}

TEST(AppInfo, Failures) {
    InOwnProcess([] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        AMDeviceRef bare = devtest::WaitForDevice("bare");
        ASSERT_TRUE(iphone && bare);
        long baseline = devtest::LiveObjects();
        struct Case {
            AMDeviceRef device;
            const char* bundle;
            int choice;
            uint32_t error;
        };
        // Missing.app passes on the file service's not-found code as kMdErrorFileServiceBase + 8,
        // the same code as in the file service tests. A file that is no property list, and one
        // whose top level is an array, both give kMdErrorInfoPlist. A missing service gives the
        // same code whether choice 1 names it or the device has none.
        const Case cases[] = {
            {iphone, "/Applications/Missing.app", 0, kMdErrorFileServiceBase + 8},
            {iphone, "/Applications/Broken.app", 0, kMdErrorInfoPlist},
            {iphone, "/Applications/ArrayTop.app", 0, kMdErrorInfoPlist},
            {iphone, "/Applications/Good.app", 1, 0xE8000022}, // no such service on this device
            {bare, "/Applications/Good.app", 0, 0xE8000022},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.bundle);
            // The info is zeroed because only the -1 result and the error code are checked here,
            // not the fields.
            MdAppInfo info{};
            // Every failure returns -1, and its reason is held only in MdLastError, which is read
            // straight after.
            EXPECT_EQ(MdReadAppInfo(c.device, c.bundle, &info, c.choice), -1);
            EXPECT_EQ(MdLastError(), c.error);
        }
        EXPECT_EQ(devtest::LiveObjects(), baseline) << "CoreFoundation objects leaked";
    });
}

// The Info.plist is rewritten between reads at the same bundle path, which shows that each read
// fetches the file's current bytes and keeps nothing from an earlier read.
TEST(AppInfo, NewBytesForTheSamePath) {
    InOwnProcess([] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        ASSERT_NE(iphone, nullptr);
        const char* path = "/Applications/Fed.app/Info.plist";
        // The file is placed under the service name that the name table holds at
        // kMdServiceNameOffset, and the read with choice 0 below finds it there.
        ASSERT_EQ(devtest::PutFile("iphone", "com.vigil.bundlefiles", path,
                                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                   "<key>CFBundleIdentifier</key><string>fed</string>"
                                   "<key>CFBundleName</key><integer>5</integer>"
                                   "<key>CFBundleExecutable</key><string>FedExec</string>"
                                   "</dict></plist>"),
                  0);
        MdAppInfo info{};
        ASSERT_EQ(MdReadAppInfo(iphone, "/Applications/Fed.app", &info, 0), 0);
        EXPECT_STREQ(info.bundleIdentifier, "fed");
        EXPECT_STREQ(info.displayName, "FedExec"); // a name that is no text does not count
        // An empty Info.plist is not a property list, so the next read fails with
        // kMdErrorInfoPlist even though the same path read correctly just before.
        ASSERT_EQ(devtest::PutFile("iphone", "com.vigil.bundlefiles", path, ""), 0);
        EXPECT_EQ(MdReadAppInfo(iphone, "/Applications/Fed.app", &info, 0), -1);
        EXPECT_EQ(MdLastError(), kMdErrorInfoPlist);
        // A binary list written by another writer is read; one with a zero character inside a
        // key (found by fuzzing) is refused, where libplist would abort the process.
        auto corpus = [](const char* name) {
            // A missing corpus file opens as a failed stream and yields an empty string, not an
            // error.
            std::ifstream in(devtest::SourceDir() + "/fuzz/corpus/app_info/" + name,
                             std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        };
        ASSERT_EQ(devtest::PutFile("iphone", "com.vigil.bundlefiles", path, corpus("binary.plist")),
                  0);
        ASSERT_EQ(MdReadAppInfo(iphone, "/Applications/Fed.app", &info, 0), 0);
        EXPECT_STREQ(info.bundleIdentifier, "com.example.app");
        std::string zeroKey = corpus("binary_key_with_zero.plist");
        // Without this check, a missing corpus file would put an empty Info.plist on the device,
        // and the expected kMdErrorInfoPlist below would pass for the wrong reason.
        ASSERT_FALSE(zeroKey.empty());
        ASSERT_EQ(devtest::PutFile("iphone", "com.vigil.bundlefiles", path, zeroKey), 0);
        EXPECT_EQ(MdReadAppInfo(iphone, "/Applications/Fed.app", &info, 0), -1);
        EXPECT_EQ(MdLastError(), kMdErrorInfoPlist);
    });
}
