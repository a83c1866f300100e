// The two phases of the workflow on their worker threads: InstallIPAThread (Apple's support, the
// vendor suite, the device checks and the downloads) and the hand-off to the suite.
#include "app/InstallApp.h"
#include "app/PcInstallers.h"
#include "app/SuiteHandOff.h"
#include "app/SuiteRegistration.h"
#include "app/WorkerThread.h"
#include "app/WorkflowMessage.h"
#include "app/WorkflowPause.h"
#include "device/Device.h"
#include "log/Log.h"

namespace app {

namespace {
constexpr uint32_t kCheckPostPause = 1000; // each check item stays visible
// Check item posted after DEF_TEST_TARVO and its pause: the installed suite is taken.
constexpr int32_t kTestSuiteReady = 13;
} // namespace

void InstallApp::StartDeviceInstall(bool flag) {
    bool idle = false;
    if (!deviceInstallRunning_.compare_exchange_strong(idle, true))
        return; // a first phase still runs
    auto body = [](InstallApp* app, int argument) {
        app->InstallIPAThread(argument != 0);
        app->deviceInstallRunning_.store(false);
    };
    if (!StartWorker<InstallApp>(body, this, flag ? 1 : 0)) {
        deviceInstallRunning_.store(false);
        logging::Log("InstallIPAThread cannot be started");
    }
}

int InstallApp::StartPcWorkflow() {
    bool idle = false;
    if (!handOffRunning_.compare_exchange_strong(idle, true))
        return 0;
    auto body = [](InstallApp* app, int) {
        app->RunHandOff();
        app->handOffRunning_.store(false);
    };
    if (!StartWorker<InstallApp>(body, this, 0)) {
        handOffRunning_.store(false);
        logging::Log("RunSuiteHandOff cannot be started");
    }
    return 0;
}

void InstallApp::RunHandOff() {
    // The device the checks passed, by the id the workflow serves: never whichever device is
    // current by now.
    HandOffJob job;
    job.deviceId = CurrentDeviceId();
    job.deviceKind = CheckRecord().kind;
    job.enterprise = enterprise_.load();
    job.mainWindow = mainWindow_.load();
    job.executableDir = executableDir_;
    RunSuiteHandOff(catalogue(), job);
}

void InstallApp::InstallIPAThread(bool flag) {
    logging::Log("InstallIPAThread Enter");
    int support = IsAppleDeviceInstall();
    PostWorkflowMessage(DEF_MESS_TEST, 0, DEF_TEST_APPDEVICE, 0, 0);
    WorkflowPause(kCheckPostPause);
    logging::Log("IsAppleDeviceInstall Ret %d", support);
    if (support != 0) {
        if (support != static_cast<int>(device::kMdErrorLibraries) ||
            !catalogue().driverDownloadAllowed()) {
            PostWorkflowMessage(DEF_MESS_SHOWERRORDLG, kErrorAppleSupportMissing, 0, 0, 0);
            return;
        }
        if (DownloadAndInstallAppleDevice(catalogue()) != 0) {
            logging::Log("DownloadAndInstallAppleDevice Error");
            return;
        }
        // The driver is in: subscribe now unless the start already could.
        if (!subscribed_.load() && SubscribeWithRetries() != 0) {
            PostWorkflowMessage(DEF_MESS_SHOWERRORDLG, kErrorAppleSupportMissing, 0, 0, 0);
            return;
        }
    }
    std::string suitePath;
    if (IsSuiteInstalled(&suitePath)) {
        PostWorkflowMessage(DEF_MESS_TEST, 0, DEF_TEST_TARVO, 0, 0);
        WorkflowPause(kCheckPostPause);
        PostWorkflowMessage(DEF_MESS_TEST, 0, kTestSuiteReady, 0, 0);
    } else if (DownloadAndInstallTarvo(catalogue()) != 0) {
        logging::Log("DownloadAndInstallTarvo Error");
        return;
    }
    if (!CheckDealDeviceAbleInstall()) {
        logging::Log("CheckDealDeviceAbleInstall Error");
        return;
    }
    DeviceRecord record = CheckRecord();
    PackDevice packDevice;
    packDevice.enterprise = enterprise_.load();
    packDevice.packedVersion = record.version;
    packDevice.kind = record.kind;
    if (catalogue().DownloadAndInstallPack(packDevice) != 0) {
        logging::Log("DownloadAndInstallPack Error");
        return;
    }
    PostWorkflowMessage(flag ? DEF_MESS_SHOWCALLTVDLG_EX : DEF_MESS_SHOWCALLTVDLG, 0, 0, 0, 0);
    logging::Log("InstallIPAThread Exit");
}

} // namespace app
