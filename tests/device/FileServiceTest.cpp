// The read-only file service over a secure service connection.
#include <gtest/gtest.h>
#include <string>

#include "device/Device.h"
#include "tests/device/SimDevices.h"

using namespace device;
using devtest::InOwnProcess;
using devtest::SimWorld;

namespace {

// The layer started, the iPhone's bundle-file service open; the body gets the file connection,
// and nothing it made may outlive it.
void WithFiles(const std::function<void(AFCConnectionRef)>& body) {
    // Each body runs in its own process with a fresh simulated world, and the iphone is started
    // first.
    InOwnProcess([&] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        ASSERT_NE(iphone, nullptr);
        // The count is taken after the device starts, so the final check covers only the service,
        // the file connection and whatever the body made.
        long baseline = devtest::LiveObjects();
        AMDServiceConnectionRef service = MdStartSecureService(iphone, "com.vigil.bundlefiles");
        ASSERT_NE(service, nullptr);
        AFCConnectionRef afc = MdAfcOpen(service);
        ASSERT_NE(afc, nullptr);
        body(afc);
        // Closing goes in the reverse order of opening, the file connection before its service,
        // and each close must return 0.
        EXPECT_EQ(MdAfcClose(afc), 0);
        EXPECT_EQ(MdCloseService(service), 0);
        EXPECT_EQ(devtest::LiveObjects(), baseline) << "CoreFoundation objects leaked";
    });
}

} // namespace

TEST(FileService, StatFileDirectoryLinkAndMissingPath) {
    WithFiles([](AFCConnectionRef afc) {
        MdFileInfo info;
        ASSERT_EQ(MdAfcGetFileInfo(afc, "/etc/launchd.conf", &info), 0);
        // The kinds seen here are 1 for a file, 2 for a folder and 3 for a link.
        EXPECT_EQ(info.kind, 1);
        EXPECT_EQ(info.size, 24);
        // The nanosecond value divided by 10^9 gives 1356998400 seconds.
        EXPECT_EQ(info.modified, 1356998400); // "1356998400000000000" nanoseconds
        EXPECT_EQ(info.created, 1356990000);
        EXPECT_EQ(info.linkCount, 1);
        EXPECT_EQ(info.reserved0, 0);

        ASSERT_EQ(MdAfcGetFileInfo(afc, "/Applications/Good.app", &info), 0);
        EXPECT_EQ(info.kind, 2);
        EXPECT_EQ(info.size, 102); // whatever the device reports for a folder
        EXPECT_EQ(info.modified, 0);
        ASSERT_EQ(MdAfcGetFileInfo(afc, "/Media/link", &info), 0);
        EXPECT_EQ(info.kind, 3);

        // A sentinel kind shows that a failed lookup leaves the caller's info untouched.
        info.kind = 42;
        EXPECT_EQ(MdAfcGetFileInfo(afc, "/Applications/Missing.app", &info), -1);
        EXPECT_EQ(MdLastError(), kMdErrorFileServiceBase + 8); // the service's "not found"
        EXPECT_EQ(info.kind, 42);
    });
}

TEST(FileService, SizeBeyond32BitsStillReadsAsPresent) {
    WithFiles([](AFCConnectionRef afc) {
        MdFileInfo info;
        ASSERT_EQ(MdAfcGetFileInfo(afc, "/Media/Huge.bin", &info), 0); // 3 GiB
        EXPECT_GT(info.size, 0);
        // 3 GiB is 3221225472 bytes, which is above INT32_MAX (2147483647); the size is clamped to
        // INT32_MAX instead of wrapping, so it stays positive.
        EXPECT_EQ(info.size, INT32_MAX);
    });
}

TEST(FileService, OpenReadCloseWithWideReferences) {
    WithFiles([](AFCConnectionRef afc) {
        MdFileRef conf = MdAfcOpenFile(afc, "/etc/launchd.conf", kMdReadMode);
        MdFileRef plist = MdAfcOpenFile(afc, "/Applications/Broken.app/Info.plist", kMdReadMode);
        ASSERT_NE(conf, 0u);
        ASSERT_NE(plist, 0u);
        // The service hands out references above 32 bits; kept whole they reach the right file.
        EXPECT_GT(conf, 0xFFFFFFFFull);
        EXPECT_NE(conf, plist);

        char buffer[64];
        std::string text;
        int n;
        // Reading 10 bytes at a time takes the 24-byte file in reads of 10, 10 and 4, and then a
        // read of 0 marks the end.
        while ((n = MdAfcReadFile(afc, conf, buffer, 10)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        EXPECT_EQ(n, 0);
        EXPECT_EQ(text, "bsexec .. /sbin/launchd\n");
        n = MdAfcReadFile(afc, plist, buffer, sizeof buffer);
        // The 64-byte buffer takes this short file in one read.
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), "this is not a property list");

        // A reference cut to its low 32 bits names no open file.
        EXPECT_EQ(MdAfcReadFile(afc, conf & 0xFFFFFFFFu, buffer, 8), -1);
        EXPECT_EQ(MdLastError(), kMdErrorFileServiceBase + 7);

        EXPECT_EQ(MdAfcCloseFile(afc, conf), 0);
        // A closed reference no longer names an open file, so closing it again gives the same +7
        // error as a cut reference.
        EXPECT_EQ(MdAfcCloseFile(afc, conf), -1);
        EXPECT_EQ(MdLastError(), kMdErrorFileServiceBase + 7);
        EXPECT_EQ(MdAfcCloseFile(afc, plist), 0);
    });
}

TEST(FileService, OpenFailures) {
    WithFiles([](AFCConnectionRef afc) {
        EXPECT_EQ(MdAfcOpenFile(afc, "/nowhere", kMdReadMode), 0u);
        EXPECT_EQ(MdLastError(), kMdErrorFileServiceBase + 8);
        EXPECT_EQ(MdAfcOpenFile(afc, "/Applications", kMdReadMode), 0u);
        // /Applications is a folder, so opening it as a file gives +9 rather than the not-found
        // +8.
        EXPECT_EQ(MdLastError(), kMdErrorFileServiceBase + 9);
        // Mode 3 differs from kMdReadMode and is refused with +10.
        EXPECT_EQ(MdAfcOpenFile(afc, "/etc/launchd.conf", 3), 0u); // the device is read-only
        EXPECT_EQ(MdLastError(), kMdErrorFileServiceBase + 10);
    });
}
