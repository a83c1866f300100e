#include "app/InstallApp.h"

#include "app/WorkerThread.h"
#include "app/WorkflowMessage.h"
#include "device/Device.h"
#include "log/Log.h"
#include "platform/Module.h"

namespace app {

InstallApp& InstallApp::Instance() {
    // Built on first use (thread-safe) and never destroyed: detached workers and the device
    // layer's thread may still reach it while the process exits.
    static InstallApp* app = new InstallApp;
    return *app;
}

int InstallApp::Start(platform::HWND mainWindow, uint32_t messageId,
                      const InstallAppOptions& options) {
    // Sockets need no start-up call on this platform.
    mainWindow_.store(mainWindow);
    messageId_ = messageId;
    SetWorkflowTarget(mainWindow, messageId);
    executableDir_ =
        options.executableDir.empty() ? platform::GetExecutableDir() : options.executableDir;
    tempFolder_ = executableDir_ + "/dltemp";
    CatalogueOptions catalogueOptions = options.catalogue;
    if (catalogueOptions.tempFolder.empty())
        catalogueOptions.tempFolder = tempFolder_;
    if (!catalogue_) // Start runs once; a second call keeps the catalogue workers may use
        catalogue_ = std::make_unique<Catalogue>(catalogueOptions);
    BecomeNotificationTarget();
    SubscribeWithRetries();
    running_.store(true);
    int support = IsAppleDeviceInstall();
    // Without Apple's driver no device event can come: show the first screen at once.
    if (support == static_cast<int>(device::kMdErrorLibraries) && mainWindow != 0)
        PostWorkflowMessage(DEF_MESS_SHOWFIRSTDLG, 0, 0, 0, 0);
    return support;
}

int InstallApp::IsAppleDeviceInstall() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        int result = 0;
        uint32_t error = 0;
        if ((result = device::MdPrepareEnvironment()) != 0 ||
            (result = device::MdBindEntryPoints()) != 0)
            error = device::kMdErrorLibraries;
        else if ((result = device::MdEnsureDeviceService()) != 0)
            error = device::kMdErrorService;
        logging::Log("amdevice_test %d %d", result, static_cast<int>(error));
        if (error == 0)
            return 0;
        if (error == device::kMdErrorLibraries)
            return static_cast<int>(device::kMdErrorLibraries);
    }
    return -1;
}

int InstallApp::SubscribeWithRetries() {
    BecomeNotificationTarget();
    for (int attempt = 0; attempt < 3; ++attempt) {
        int result = device::MdSubscribe(&DeviceWatcher::OnDeviceNotification);
        uint32_t error = device::MdLastError();
        logging::Log("amdevice_init %d %d", result, static_cast<int>(error));
        if (result >= 0) {
            subscribed_.store(true);
            return 0;
        }
        if (error == device::kMdErrorLibraries)
            return -1;
    }
    // No attempt stored a listener: no device would ever be seen.
    return -1;
}

void InstallApp::OnInsertDevice(DeviceHandle, const DeviceRecord& record) {
    {
        WorkflowLockGuard guard(currentIdLock_);
        if (!currentDeviceId_.empty()) {
            logging::Log("calling not show first dlg");
            return;
        }
        if (record.udid[0] == 0) {
            logging::Log("OnInsertDevice without an identifier");
            return;
        }
        currentDeviceId_ = record.udid;
    }
    logging::Log("OnInsertDevice");
    logging::Log("DEVID=%s", record.udid);
    logging::Log("DEVNAME=%s", record.name);
    logging::Log("DEVTYPE=%s", record.kind);
    logging::Log("DEVMAC=%s", record.wifiAddress);
    logging::Log("IOSVERSIONS=%s", record.versionText);
    logging::Log("IOSVERSION=%d", record.version);
    logging::Log("PASSCODE=%d", record.passcodeSet);
    logging::Log("JB=%d", record.jailbroken);
    if (mainWindow_.load() != 0)
        PostWorkflowMessage(DEF_MESS_SHOWFIRSTDLG, 0, 0, 0, 0);
}

void InstallApp::StartCatalogueQuery() {
    // Detached like every workflow thread: the catalogue lives as long as the process, so a
    // thread of its own would never be joined. A query already running makes this one return.
    auto body = [](InstallApp* app, int) { app->catalogue().QuaryDownloadURL(); };
    if (!StartWorker<InstallApp>(body, this, 0))
        logging::Log("QuaryDownloadURL cannot be started");
}

void InstallApp::OnNotAppleDevice() {
    logging::Log("OnNotAppleDevice");
}

bool InstallApp::ReservedAnswer() {
    return true;
}

std::string InstallApp::CurrentDeviceId() {
    WorkflowLockGuard guard(currentIdLock_);
    return currentDeviceId_;
}

DeviceRecord InstallApp::CheckRecord() {
    std::lock_guard<std::mutex> guard(checkRecordLock_);
    return checkRecord_;
}

void InstallApp::StoreCheckRecord(const DeviceRecord& record) {
    std::lock_guard<std::mutex> guard(checkRecordLock_);
    checkRecord_ = record;
}

int InstallApp::WhilePresent(DeviceHandle handle, int state) {
    return device::MdIsDevicePresent(handle) != 0 ? state : kStateDisconnected;
}

} // namespace app
