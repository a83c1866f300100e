// Arrival and removal, listeners, and reference-counted sessions against the simulated devices.
#include <gtest/gtest.h>

#include "device/Device.h"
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
