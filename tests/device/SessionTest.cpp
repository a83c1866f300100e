// Arrival and removal, listeners, and reference-counted sessions against the simulated devices.
#include <gtest/gtest.h>

#include "device/Device.h"
#include "platform/Files.h"
#include "platform/LocalSocket.h"
#include "sim/apple/AppleSupportSetup.h"
#include "tests/device/SimDevices.h"

using namespace device;
using devtest::InOwnProcess;
using devtest::ListenerLog;
using devtest::SimWorld;

TEST(Sessions, TwoConnectsOneDisconnectKeepTheSession) {
    InOwnProcess([] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        ASSERT_NE(iphone, nullptr);
        long baseline = devtest::LiveObjects();
        char text[64];
        // Values are only given inside a session.
        EXPECT_EQ(MdCopyValueText(iphone, nullptr, "DeviceName", text, sizeof text), -1);
        ASSERT_EQ(MdConnect(iphone), 0);
        ASSERT_EQ(MdConnect(iphone), 0);
        EXPECT_EQ(MdDisconnect(iphone), 0);
        EXPECT_EQ(MdCopyValueText(iphone, nullptr, "DeviceName", text, sizeof text), 11);
        EXPECT_EQ(MdDisconnect(iphone), 0);
        EXPECT_EQ(MdCopyValueText(iphone, nullptr, "DeviceName", text, sizeof text), -1);
        EXPECT_EQ(MdLastError(), kMdErrorNoValue);
        // A count already at zero changes nothing.
        EXPECT_EQ(MdDisconnect(iphone), 0);
        EXPECT_EQ(MdConnect(iphone), 0);
        EXPECT_EQ(MdCopyValueText(iphone, nullptr, "DeviceName", text, sizeof text), 11);
        EXPECT_EQ(MdDisconnect(iphone), 0);
        EXPECT_EQ(devtest::LiveObjects(), baseline);
    });
}

TEST(Sessions, GuardHoldsTheSessionForItsScopeAndKeepsTheLastError) {
    InOwnProcess([] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        ASSERT_NE(iphone, nullptr);
        char text[64];
        {
            MdSession session(iphone);
            ASSERT_TRUE(session.ok());
            EXPECT_EQ(session.error(), 0u);
            EXPECT_EQ(MdCopyValueText(iphone, nullptr, "DeviceName", text, sizeof text), 11);
            // A failed read inside the scope: its reason outlives the disconnect.
            EXPECT_EQ(MdCopyValueText(iphone, nullptr, "NoSuchValue", text, sizeof text), -1);
        }
        EXPECT_EQ(MdLastError(), kMdErrorNoValue);
        EXPECT_EQ(MdCopyValueText(iphone, nullptr, "DeviceName", text, sizeof text), -1)
            << "the session ended with the scope";
        {
            // Nested guards share one session, as MdConnect's count does.
            MdSession outer(iphone);
            {
                MdSession inner(iphone);
                ASSERT_TRUE(inner.ok());
            }
            EXPECT_EQ(MdCopyValueText(iphone, nullptr, "DeviceName", text, sizeof text), 11);
        }
        int notADevice = 0;
        MdSession refused(&notADevice);
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), kMdErrorUnknownDevice);
    });
}

TEST(Sessions, UnknownDeviceFails) {
    InOwnProcess([] {
        SimWorld world;
        ASSERT_NE(devtest::StartWithDevice("iphone"), nullptr);
        int notADevice = 0;
        EXPECT_EQ(MdIsDevicePresent(&notADevice), 0);
        EXPECT_EQ(MdConnect(&notADevice), -1);
        EXPECT_EQ(MdLastError(), kMdErrorUnknownDevice);
        EXPECT_EQ(MdDisconnect(&notADevice), -1);
        EXPECT_EQ(MdLastError(), kMdErrorUnknownDevice);
        EXPECT_EQ(MdCheckPasscode(&notADevice), -1);
        EXPECT_EQ(MdLastError(), kMdErrorUnknownDevice);
        EXPECT_EQ(MdStartService(&notADevice, "com.apple.afc2"), -1);
        EXPECT_EQ(MdLastError(), kMdErrorUnknownDevice);
    });
}

TEST(Sessions, LockedDeviceRefusesPairingUntilUnlocked) {
    InOwnProcess([] {
        SimWorld world;
        AMDeviceRef ipad = devtest::StartWithDevice("ipad"); // locked, not yet paired
        ASSERT_NE(ipad, nullptr);
        EXPECT_EQ(MdConnect(ipad), -1);
        EXPECT_EQ(MdLastError(), kMdErrorPasscode);
        // Nothing stays open: values cannot be read.
        char text[16];
        EXPECT_EQ(MdCopyValueText(ipad, nullptr, "ProductVersion", text, sizeof text), -1);

        ASSERT_EQ(devtest::Control("unlock ipad"), 0);
        ASSERT_EQ(MdConnect(ipad), 0);
        EXPECT_EQ(MdGetProductVersion(ipad), 0x070102);
        EXPECT_EQ(MdDisconnect(ipad), 0);
    });
}

TEST(Sessions, PasscodeState) {
    InOwnProcess([] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        AMDeviceRef ipod = devtest::WaitForDevice("ipod"); // paired, screen locked
        ASSERT_NE(ipod, nullptr);
        long baseline = devtest::LiveObjects();
        EXPECT_EQ(MdCheckPasscode(iphone), 0);
        EXPECT_EQ(MdCheckPasscode(ipod), -1);
        EXPECT_EQ(MdLastError(), kMdErrorPasscode);
        ASSERT_EQ(devtest::Control("unlock ipod"), 0);
        EXPECT_EQ(MdCheckPasscode(ipod), 0);
        ASSERT_EQ(devtest::Control("lock iphone"), 0);
        EXPECT_EQ(MdCheckPasscode(iphone), -1);
        EXPECT_EQ(MdLastError(), kMdErrorPasscode);
        EXPECT_EQ(devtest::LiveObjects(), baseline);
    });
}

TEST(Sessions, ArrivalAndRemovalThroughTheControlSocket) {
    InOwnProcess([] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        ASSERT_NE(iphone, nullptr);
        ASSERT_EQ(MdConnect(iphone), 0);
        EXPECT_EQ(sim::SendDeviceControl(world.controlSocket(), "unplug iphone"), "ok");
        // The layer forgets a device after its listeners ran; the removal of a second device,
        // delivered on the same thread, shows that the first one is complete.
        EXPECT_EQ(sim::SendDeviceControl(world.controlSocket(), "unplug bare"), "ok");
        AMDeviceRef bare = devtest::DeviceHandle("bare");
        EXPECT_TRUE(
            ListenerLog::WaitUntil([&] { return ListenerLog::RemovalsOfLocked(bare) == 1; }));
        EXPECT_EQ(MdIsDevicePresent(iphone), 0);
        // Operations on a removed device fail as for an unknown one.
        EXPECT_EQ(MdConnect(iphone), -1);
        EXPECT_EQ(MdLastError(), kMdErrorUnknownDevice);
        EXPECT_EQ(MdIsAfc2Available(iphone), 0);

        EXPECT_EQ(sim::SendDeviceControl(world.controlSocket(), "plug iphone"), "ok");
        EXPECT_TRUE(ListenerLog::WaitUntil([&] { return MdIsDevicePresent(iphone) == 1; }));
        // A new arrival starts with no session.
        EXPECT_EQ(MdConnect(iphone), 0);
        EXPECT_EQ(MdGetProductVersion(iphone), 0x0A0000);
        EXPECT_EQ(MdDisconnect(iphone), 0);

        EXPECT_EQ(sim::SendDeviceControl(world.controlSocket(), "unplug nothing"),
                  "error no device named 'nothing'");
        EXPECT_EQ(sim::SendDeviceControl(world.controlSocket(), "shake iphone"),
                  "error unknown command 'shake'");
    });
}

TEST(Sessions, TimelineBringsADeviceAndTakesItAway) {
    InOwnProcess([] {
        SimWorld world;
        ASSERT_NE(devtest::StartWithDevice("iphone"), nullptr);
        AMDeviceRef late = devtest::DeviceHandle("late");
        // It arrives after 30 ms and leaves after 60 ms: both are announced, in that order.
        EXPECT_TRUE(ListenerLog::WaitUntil([&] { return ListenerLog::removals >= 1; }));
        EXPECT_EQ(ListenerLog::arrivals, 5); // four greeted at the start, one arriving later
        EXPECT_EQ(MdIsDevicePresent(late), 0);
    });
}

TEST(Sessions, SeventeenthListenerIsNotStoredButSubscribes) {
    InOwnProcess([] {
        SimWorld world;
        AMDeviceRef iphone = devtest::StartWithDevice("iphone"); // slot 0
        ASSERT_NE(iphone, nullptr);
        for (int slot = 1; slot < kMdListenerSlots; ++slot)
            EXPECT_EQ(MdSubscribe(ListenerLog::Listener), slot);
        EXPECT_EQ(MdSubscribe(ListenerLog::Listener), -1);
        // Seventeen subscriptions each deliver the removal; each delivery calls the sixteen
        // stored listeners.
        ASSERT_EQ(devtest::Control("unplug iphone"), 0);
        ASSERT_EQ(devtest::Control("unplug bare"), 0); // its removal follows the whole of iphone's
        AMDeviceRef bare = devtest::DeviceHandle("bare");
        EXPECT_TRUE(
            ListenerLog::WaitUntil([&] { return ListenerLog::RemovalsOfLocked(bare) > 0; }));
        int removals = 0;
        ListenerLog::WaitUntil(
            [&] { return (removals = ListenerLog::RemovalsOfLocked(iphone)), true; });
        EXPECT_EQ(removals, 17 * 16);
        EXPECT_EQ(MdIsDevicePresent(iphone), 0);
    });
}

// A hand-edited scenario with members of unexpected JSON types: the device library reads each
// such member as absent (its default) and never throws; entries that are no device are skipped.
TEST(Scenario, UnexpectedTypesReadAsAbsent) {
    InOwnProcess([] {
        testsupport::TempDir folder;
        std::string scenario = folder / "bad-types.json";
        ASSERT_TRUE(platform::WriteFileAtomically(scenario, R"({"devices": [
            7, "text", {"handle": 5}, {"paired": true},
            {"handle": "iphone", "udid": 12, "paired": "no", "pairable": [], "locked": 1,
             "attached": "yes", "timeline": {"at": 1},
             "values": {"": {"DeviceName": "Odd", "N": {"$int32": "7"}, "H": {"$hex": 5}},
                        "Other": 3},
             "services": {"com.apple.afc": {"files": {"/a": {"text": 5, "size": "big",
                                                             "dir": "yes", "plist": null}}},
                          "broken": 4}}]})"));
        SimWorld world(scenario);
        AMDeviceRef iphone = devtest::StartWithDevice("iphone");
        ASSERT_NE(iphone, nullptr);
        MdSession session(iphone); // paired and unlocked by default
        ASSERT_TRUE(session.ok()) << MdLastError();
        char text[64];
        EXPECT_EQ(MdCopyValueText(iphone, nullptr, "DeviceName", text, sizeof text), 3);
        EXPECT_STREQ(text, "Odd");
        // Typed forms of the wrong type are ordinary one-member dictionaries.
        EXPECT_GT(MdCopyValueText(iphone, nullptr, "N", text, sizeof text), 0);
        EXPECT_EQ(MdCopyValueText(iphone, "Other", "x", text, sizeof text), -1);
    });
}

// The device library's control socket replaces only a stale socket; whatever else lies at its
// path stays untouched, and the devices work without control.
TEST(ControlSocket, ReplacesOnlyAStaleSocket) {
    enum class Put { File, Folder, StaleSocket, Nothing };
    const struct {
        const char* what;
        Put put;
        bool controlled;
    } cases[] = {
        {"a regular file", Put::File, false},
        {"a folder", Put::Folder, false},
        {"a socket nobody listens on", Put::StaleSocket, true},
        {"nothing", Put::Nothing, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InOwnProcess([&] {
            SimWorld world;
            std::string path = world.controlSocket();
            if (c.put == Put::File) {
                ASSERT_TRUE(platform::WriteFileAtomically(path, "user data"));
            } else if (c.put == Put::Folder) {
                ASSERT_TRUE(platform::CreateParentFolders(path + "/"));
            }
            if (c.put == Put::StaleSocket) {
                platform::SocketHandle earlier;
                std::string reason;
                ASSERT_TRUE(platform::ListenLocalEndpoint(path, &earlier, &reason).ok()) << reason;
                platform::CloseSocket(earlier); // gone, its endpoint left behind
            }
            AMDeviceRef iphone = devtest::StartWithDevice("iphone");
            ASSERT_NE(iphone, nullptr);
            std::string reply = sim::SendDeviceControl(path, "unplug iphone");
            EXPECT_EQ(reply == "ok", c.controlled) << reply;
            if (c.put == Put::File) {
                EXPECT_EQ(platform::ReadWholeFile(path), "user data");
            } else if (c.put == Put::Folder) {
                EXPECT_TRUE(platform::IsDirectory(path));
            }
        });
    }
}
