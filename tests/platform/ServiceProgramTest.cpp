// Services of our own programs: registered, started, stopped and removed through the service
// manager on Windows (the test's service program really runs there), through the stand-in
// elsewhere, with the same answers.
#include <gtest/gtest.h>

#include "platform/LastError.h"
#include "platform/Services.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

// The same name the service program passes to RunAsService.
constexpr std::u16string_view kName = u"Vigil Test Service";

class ServiceProgramTest : public ::testing::Test {
protected:
    // Removing first clears a service left registered by an earlier run. Removing an absent
    // service must still report ERROR_SUCCESS, which TearDown relies on too.
    void SetUp() override { ASSERT_EQ(RemoveService(kName), ERROR_SUCCESS); }
    void TearDown() override { EXPECT_EQ(RemoveService(kName), ERROR_SUCCESS); }

    testsupport::TempDir dir_;
    // Gives each test its own VIGIL_REGISTRY file inside dir_.
    testsupport::ScopedEnv env_{"VIGIL_REGISTRY", dir_ / "registry.json"};
};

TEST_F(ServiceProgramTest, RegisteredStartedStoppedAndRemoved) {
    EXPECT_EQ(StopServiceByName(kName), ERROR_SERVICE_DOES_NOT_EXIST);
    // VIGIL_TEST_SERVICE is the path of the built service program; a new registration starts out
    // Stopped.
    ASSERT_EQ(RegisterServiceProgram(kName, VIGIL_TEST_SERVICE), ERROR_SUCCESS);
    EXPECT_EQ(QueryServiceState(kName), ServiceState::Stopped);
    EXPECT_TRUE(CanControlService(kName));
    // Registering again keeps the service as it is.
    EXPECT_EQ(RegisterServiceProgram(kName, VIGIL_TEST_SERVICE), ERROR_SUCCESS);
    EXPECT_EQ(StopServiceByName(kName), ERROR_SUCCESS) << "not running is not a failure";

    ASSERT_EQ(StartServiceByName(kName), ERROR_SUCCESS);
    EXPECT_EQ(QueryServiceState(kName), ServiceState::Running);
    EXPECT_EQ(StartServiceByName(kName), ERROR_SERVICE_ALREADY_RUNNING);
    // Registering again while the service runs leaves it running rather than resetting it.
    EXPECT_EQ(RegisterServiceProgram(kName, VIGIL_TEST_SERVICE), ERROR_SUCCESS);
    EXPECT_EQ(QueryServiceState(kName), ServiceState::Running);

    ASSERT_EQ(StopServiceByName(kName), ERROR_SUCCESS);
    EXPECT_EQ(QueryServiceState(kName), ServiceState::Stopped);
    // Started again after a stop, then removed while running.
    ASSERT_EQ(StartServiceByName(kName), ERROR_SUCCESS);
    EXPECT_EQ(QueryServiceState(kName), ServiceState::Running);
    // Removing a running service succeeds and leaves it Absent; removing it a second time still
    // succeeds.
    EXPECT_EQ(RemoveService(kName), ERROR_SUCCESS);
    EXPECT_EQ(QueryServiceState(kName), ServiceState::Absent);
    EXPECT_EQ(RemoveService(kName), ERROR_SUCCESS);
}

TEST_F(ServiceProgramTest, ADisabledServiceRefusesToStartUntilEnabled) {
    ASSERT_EQ(RegisterServiceProgram(kName, VIGIL_TEST_SERVICE, /*disabled=*/true), ERROR_SUCCESS);
    // The disabled registration refuses to start. The plain registration below enables it, and the
    // start then succeeds.
    EXPECT_EQ(StartServiceByName(kName), ERROR_SERVICE_DISABLED);
    EXPECT_EQ(QueryServiceState(kName), ServiceState::Stopped);
    ASSERT_EQ(RegisterServiceProgram(kName, VIGIL_TEST_SERVICE), ERROR_SUCCESS);
    EXPECT_EQ(StartServiceByName(kName), ERROR_SUCCESS);
    EXPECT_EQ(QueryServiceState(kName), ServiceState::Running);
}

TEST_F(ServiceProgramTest, AProgramNotStartedAsAServiceIsToldSo) {
    SetLastError(0);
    // Called from the ordinary test process, RunAsService fails with
    // ERROR_FAILED_SERVICE_CONTROLLER_CONNECT. The service program turns that failure into exit
    // code 2.
    EXPECT_FALSE(RunAsService(kName));
    EXPECT_EQ(GetLastError(), ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
}

} // namespace
