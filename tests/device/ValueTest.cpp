// Device values as text, the identifier, versions, disk usage, services.
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "device/Device.h"
#include "platform/LastError.h"
#include "tests/device/SimDevices.h"

using namespace device;
using devtest::InOwnProcess;
using devtest::SimWorld;

namespace {

// Starts the layer with the iPhone connected; the body runs inside the session, and every
// CoreFoundation object it causes must be gone afterwards.
void WithIphone(const std::function<void(AMDeviceRef)>& body) {
    InOwnProcess([&] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        ASSERT_NE(iphone, nullptr);
        long baseline = devtest::LiveObjects();
        ASSERT_EQ(MdConnect(iphone), 0);
        body(iphone);
        EXPECT_EQ(MdDisconnect(iphone), 0);
        EXPECT_EQ(devtest::LiveObjects(), baseline) << "CoreFoundation objects leaked";
    });
}

constexpr char kUntouched = '#';

} // namespace

TEST(Values, CopyValueTextByTypeAndBufferSize) {
    struct Case {
        const char* domain;
        const char* key;
        int size; // -1: no buffer
        int result;
        std::string
            bytes; // what the buffer holds afterwards, up to size (kUntouched = not written)
    };
    const std::string name = "Test iPhone";
    const Case cases[] = {
        // A string of n units fits when 3n < size: its length, terminated.
        {nullptr, "DeviceName", 64, 11, name + '\0'},
        {nullptr, "DeviceName", 34, 11, name + '\0'},
        // Otherwise length + 1, at most size bytes, unterminated when it fills the buffer.
        {nullptr, "DeviceName", 33, 12, name + '\0'},
        {nullptr, "DeviceName", 11, 12, name},
        {nullptr, "DeviceName", 4, 12, "Test"},
        {nullptr, "DeviceName", -1, 12, ""},
        // Data: L + 1, terminated only when shorter than the buffer.
        {nullptr, "Blob", 8, 4, std::string("abc") + '\0'},
        {nullptr, "Blob", 3, 4, "abc"},
        {nullptr, "Blob", 2, 4, "ab"},
        // Numbers print with %f; the terminator counts.
        {nullptr, "Dozen", 16, 10, std::string("12.000000") + '\0'},
        {nullptr, "Dozen", 4, 10, "12.0"},
        {nullptr, "Half", 16, 9, std::string("1.500000") + '\0'},
        {nullptr, "Seven", 16, 9, std::string("7.000000") + '\0'},
        {"com.apple.disk_usage", "TotalDataCapacity", 32, 19,
         std::string("64000000000.000000") + '\0'},
        // Booleans: "1" or "0"; a 1-byte buffer takes the digit without its terminator.
        {nullptr, "Yes", 1, 2, "1"},
        {nullptr, "Yes", 8, 2, std::string("1") + '\0'},
        {nullptr, "No", 8, 2, std::string("0") + '\0'},
        // Missing values fail and leave the buffer alone.
        {nullptr, "NoSuchKey", 8, -1, std::string(8, kUntouched)},
        {"com.apple.disk_usage", "DeviceName", 8, -1, std::string(8, kUntouched)},
    };
    WithIphone([&](AMDeviceRef iphone) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " into " + std::to_string(c.size));
            char buffer[80];
            memset(buffer, kUntouched, sizeof buffer);
            int result = MdCopyValueText(iphone, c.domain, c.key, c.size < 0 ? nullptr : buffer,
                                         c.size < 0 ? 0 : c.size);
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(std::string(buffer, c.bytes.size()), c.bytes);
            // Nothing is written past the given size.
            if (c.size >= 0) {
                EXPECT_EQ(buffer[c.size], kUntouched);
            }
            if (c.result == -1) {
                EXPECT_EQ(MdLastError(), kMdErrorNoValue);
            }
        }
    });
}

TEST(Values, ContainersRenderAsXmlPropertyLists) {
    WithIphone([](AMDeviceRef iphone) {
        for (const char* key : {"Capabilities", "Languages"}) {
            SCOPED_TRACE(key);
            int length = MdCopyValueText(iphone, nullptr, key, nullptr, 0);
            ASSERT_GT(length, 0);
            std::string xml(static_cast<size_t>(length) + 1, kUntouched);
            EXPECT_EQ(MdCopyValueText(iphone, nullptr, key, xml.data(), length + 1), length);
            EXPECT_EQ(xml[static_cast<size_t>(length)], '\0');
            xml.resize(static_cast<size_t>(length));
            EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
            EXPECT_NE(xml.find(std::string(key) == "Languages" ? "<string>de</string>"
                                                               : "<key>cameras</key>"),
                      std::string::npos);
            // A buffer shorter than the XML gets its first bytes and no terminator.
            char head[8];
            memset(head, kUntouched, sizeof head);
            EXPECT_EQ(MdCopyValueText(iphone, nullptr, key, head, 5), length);
            EXPECT_EQ(std::string(head, 6), std::string("<?xml") + kUntouched);
        }
    });
}

TEST(Values, CallersThatKeepACStringAlwaysGetOneWithinTheirBuffer) {
    WithIphone([](AMDeviceRef iphone) {
        char buffer[24];
        memset(buffer, kUntouched, sizeof buffer);
        // A 100-character text into 16 bytes: cut and terminated inside them.
        EXPECT_EQ(MdCopyValueString(iphone, nullptr, "LongText", buffer, 16), 101);
        EXPECT_EQ(std::string(buffer), std::string(15, 'x'));
        EXPECT_EQ(buffer[16], kUntouched);
        memset(buffer, kUntouched, sizeof buffer);
        EXPECT_EQ(MdCopyValueString(iphone, nullptr, "NoSuchKey", buffer, 16), -1);
        EXPECT_EQ(buffer[15], kUntouched); // a failed read leaves the buffer as it was
    });
}

TEST(Values, DeviceIdentifier) {
    InOwnProcess([] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        AMDeviceRef bare = devtest::WaitForDevice("bare");
        ASSERT_NE(bare, nullptr);
        // The string rule: 40 units fit 128 bytes (3n < size) but take the longer path in 64.
        char id[128];
        EXPECT_EQ(MdGetDeviceId(iphone, id, sizeof id), 40);
        EXPECT_STREQ(id, "0123456789abcdef0123456789abcdef01234567");
        memset(id, 0, sizeof id);
        EXPECT_EQ(MdGetDeviceId(iphone, id, 64), 41);
        EXPECT_STREQ(id, "0123456789abcdef0123456789abcdef01234567");
        EXPECT_EQ(MdGetDeviceId(iphone, nullptr, 0), 41);
        EXPECT_EQ(MdGetDeviceId(bare, id, sizeof id), -1);
        EXPECT_EQ(MdLastError(), kMdErrorNoValue);
    });
}

TEST(Values, PackVersion) {
    struct Case {
        const char* text;
        uint32_t packed;
    };
    for (Case c : {Case{"6.1.3", 0x060103}, Case{"7.0", 0x070000}, Case{"10", 0x0A0000},
                   Case{"", 0}, Case{"8.4.1b2", 0x080401}, Case{"1.2.3.4", 0x01020304},
                   Case{"x9", 0}, Case{"300.1", 0x2C0100}, Case{"5.", 0x050000}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MdPackVersion(c.text), c.packed);
    }
}

TEST(Values, ProductVersion) {
    InOwnProcess([] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        AMDeviceRef ipod = devtest::WaitForDevice("ipod");
        AMDeviceRef bare = devtest::WaitForDevice("bare");
        ASSERT_TRUE(iphone && ipod && bare);
        for (AMDeviceRef d : {iphone, ipod, bare})
            ASSERT_EQ(MdConnect(d), 0);
        EXPECT_EQ(MdGetProductVersion(iphone), 0x0A0000);
        // 95 characters do not fit the 64-byte read: the text is cut, still terminated.
        EXPECT_EQ(MdGetProductVersion(ipod), 0x060103);
        EXPECT_EQ(MdGetProductVersion(bare), -1);
        EXPECT_EQ(MdLastError(), kMdErrorNoValue);
    });
}

TEST(Values, DiskUsage) {
    InOwnProcess([] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        AMDeviceRef ipod = devtest::WaitForDevice("ipod");
        AMDeviceRef bare = devtest::WaitForDevice("bare");
        ASSERT_TRUE(iphone && ipod && bare);
        long baseline = devtest::LiveObjects();
        for (AMDeviceRef d : {iphone, ipod, bare})
            ASSERT_EQ(MdConnect(d), 0);
        MdDiskUsage usage;
        ASSERT_EQ(MdGetDiskUsage(iphone, &usage), 0);
        EXPECT_EQ(usage.totalCapacity, 64000000000u);
        EXPECT_EQ(usage.available, 12000000000u);
        EXPECT_EQ(usage.applications, 3000000000u);
        // Without "MobileApplicationUsage" the third count is 0.
        usage.applications = 77;
        ASSERT_EQ(MdGetDiskUsage(ipod, &usage), 0);
        EXPECT_EQ(usage.totalCapacity, 8000000000u);
        EXPECT_EQ(usage.available, 1000u);
        EXPECT_EQ(usage.applications, 0u);
        // Without the capacity: 60003 and the output untouched.
        MdDiskUsage untouched{1, 2, 3};
        EXPECT_EQ(MdGetDiskUsage(bare, &untouched), -1);
        EXPECT_EQ(MdLastError(), kMdErrorNoValue);
        EXPECT_EQ(untouched.totalCapacity, 1u);
        EXPECT_EQ(untouched.applications, 3u);
        for (AMDeviceRef d : {iphone, ipod, bare})
            MdDisconnect(d);
        EXPECT_EQ(devtest::LiveObjects(), baseline);
    });
}

TEST(Values, ServicesAndTheAfc2Probe) {
    InOwnProcess([] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        AMDeviceRef bare = devtest::WaitForDevice("bare");
        ASSERT_TRUE(iphone && bare);
        long baseline = devtest::LiveObjects();
        EXPECT_EQ(MdIsAfc2Available(iphone), 1);
        EXPECT_EQ(MdIsAfc2Available(bare), 0);

        MdSocket socket = MdStartService(iphone, "com.apple.afc2");
        ASSERT_GE(socket, 0);
        EXPECT_EQ(MdCloseSocket(socket), 0);
        EXPECT_EQ(MdCloseSocket(socket), -1); // already closed
#ifdef _WIN32
        EXPECT_EQ(MdLastError(), 10038u); // WSAENOTSOCK, the system's own word for it
#else
        EXPECT_EQ(MdLastError(), platform::ERROR_INVALID_HANDLE);
#endif

        EXPECT_EQ(MdStartService(iphone, "com.example.none"), -1);
        EXPECT_EQ(MdLastError(), 0xE8000022u); // the device's own code, passed on
        EXPECT_EQ(MdStartSecureService(bare, "com.vigil.bundlefiles"), nullptr);
        EXPECT_EQ(MdLastError(), 0xE8000022u);

        AMDServiceConnectionRef connection = MdStartSecureService(iphone, "com.vigil.bundlefiles");
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(MdCloseService(connection), 0);
        EXPECT_EQ(MdCloseService(nullptr), 0);
        EXPECT_EQ(devtest::LiveObjects(), baseline);
        // Each of these opened and closed its own session.
        char text[8];
        EXPECT_EQ(MdCopyValueText(iphone, nullptr, "Yes", text, sizeof text), -1);
    });
}
