// vigil-sim-apple-setup run as a user runs it, then the device layer of another program: what the
// setup leaves behind (registry values, the "Apple Mobile Device" service; on Windows a real
// service that outlives the setup program) is all that program needs to find the devices.
#include <gtest/gtest.h>

#include "device/Device.h"
#include "platform/Process.h"
#include "platform/Services.h"
#include "sim/apple/AppleSupportSetup.h"
#include "tests/device/SimDevices.h"

using namespace device;
using devtest::InOwnProcess;
using devtest::ListenerLog;
using devtest::SimWorld;

namespace {

int RunSetup(const std::string& arguments) {
    platform::ProcessHandle setup = platform::StartProcess(
        platform::QuoteArgument(VIGIL_BINARY_DIR "/bin/vigil-sim-apple-setup" VIGIL_EXE_SUFFIX) +
        arguments);
    if (!setup.valid())
        return -1;
    return platform::WaitForProcess(setup, 60000).value_or(-1);
}

} // namespace

TEST(SetupProgram, LeavesTheSupportForAProgramStartedLater) {
    using platform::ServiceState;
    const struct {
        const char* what;
        const char* arguments;
        ServiceState left;
        int subscribed; // what MdSubscribe answers afterwards
    } cases[] = {
        {"service running", "", ServiceState::Running, 0},
        {"service stopped: the layer starts it", " --service stopped", ServiceState::Stopped, 0},
        {"no service", " --service absent", ServiceState::Absent, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InOwnProcess([&] {
            SimWorld world;
            ASSERT_EQ(RunSetup(c.arguments), 0);
            EXPECT_EQ(platform::QueryServiceState(u"Apple Mobile Device"), c.left);
            ASSERT_EQ(MdSubscribe(ListenerLog::Listener), c.subscribed) << MdLastError();
            if (c.subscribed != 0) {
                EXPECT_EQ(MdLastError(), kMdErrorService);
                return;
            }
            EXPECT_EQ(platform::QueryServiceState(u"Apple Mobile Device"), ServiceState::Running);
            AMDeviceRef iphone = devtest::WaitForDevice("iphone");
            ASSERT_NE(iphone, nullptr);
            // The control endpoint of this process's device library steers it, also through
            // the setup program.
            EXPECT_EQ(RunSetup(" --control " + platform::QuoteArgument(world.controlSocket()) +
                               " unplug iphone"),
                      0);
            EXPECT_TRUE(
                ListenerLog::WaitUntil([&] { return ListenerLog::RemovalsOfLocked(iphone) == 1; }));
            EXPECT_EQ(sim::SendDeviceControl(world.controlSocket(), "plug iphone"), "ok");
            EXPECT_TRUE(ListenerLog::WaitUntil([&] { return MdIsDevicePresent(iphone) == 1; }));
        });
    }
}
