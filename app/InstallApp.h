#pragma once
// The application object: the device watcher of the program, the owner of the catalogue, and the
// install workflow that runs on worker threads and reports every step by posting
// WorkflowMessage records to the main window.
//
// First phase (InstallIPAThread): Apple's support (the driver installed when the catalogue allows)
// -> the vendor suite (installed when missing) -> the device checks, polled while the device is
// locked or unplugged -> the downloads -> 10105 or 10119. Second phase (StartPcWorkflow): the
// hand-off to the suite.
//
// Threads: the main thread calls Start, Stop and the Start* operations; the device layer's thread
// runs the notifications; workers run the phases and the catalogue query. The object is built on
// first use and never destroyed, since detached workers and the device layer's thread may reach it
// until the process ends.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include <memory>

#include "app/Catalogue.h"
#include "app/DeviceWatcher.h"
#include "platform/Messages.h"

namespace app {

struct InstallAppOptions {
    std::string executableDir;  // empty: the program's own folder
    CatalogueOptions catalogue; // its temporary folder defaults to executableDir + "/dltemp"
};

class InstallApp : public DeviceWatcher {
public:
    static InstallApp& Instance();

    // Subscribes to devices, sets running and probes Apple's support; posts 10101 at once when the
    // support is missing (60001) and a main window is given. Returns the probe's result.
    int Start(platform::HWND mainWindow, uint32_t messageId, const InstallAppOptions& options = {});
    void Stop() { running_.store(false); }

    // 0, 60001 (libraries or folders missing) or -1 (the service would not run).
    int IsAppleDeviceInstall();
    // 0 when a listener was stored, -1 otherwise.
    int SubscribeWithRetries();

    // The first phase on a worker thread; does nothing while one still runs.
    void StartDeviceInstall(bool flag);
    // The hand-off on a worker thread; does nothing while one still runs. Returns 0.
    int StartPcWorkflow();
    // The catalogue query on a worker thread; does nothing while one runs.
    void StartCatalogueQuery();
    // The catalogue, made by Start.
    Catalogue& catalogue() { return *catalogue_; }
    bool IsJailbroken() const { return jailbroken_.load(); }

    // The first phase itself (the thread body of StartDeviceInstall).
    void InstallIPAThread(bool flag);

    // Slots 6 to 10, after the watcher's.
    virtual void OnNotAppleDevice();
    virtual bool IsPackageInstalled(DeviceHandle handle, const DeviceEntry& entry);
    // 0 or a negative device state: -100 disconnected, -200 locked, -250 unsupported kind, -300
    // unsupported version, -400 already installed.
    virtual int CheckDevice();
    virtual bool ReservedAnswer(); // answers true; nothing calls it
    // Polls CheckDevice until the device is neither locked nor unplugged; posts each state once.
    virtual bool CheckDealDeviceAbleInstall();

    void OnInsertDevice(DeviceHandle handle, const DeviceRecord& record) override;

    // State, copied under its lock or read from its atomic.
    std::string CurrentDeviceId();
    DeviceRecord CheckRecord();
    bool running() const { return running_.load(); }
    bool enterpriseMode() const { return enterprise_.load(); }
    bool deviceInstallRunning() const { return deviceInstallRunning_.load(); }
    bool handOffRunning() const { return handOffRunning_.load(); }
    platform::HWND mainWindow() const { return mainWindow_.load(); }
    const std::string& executableDir() const { return executableDir_; }
    const std::string& tempFolder() const { return tempFolder_; }

    // Device states of CheckDevice.
    static constexpr int kStateDisconnected = -100;
    static constexpr int kStateLocked = -200;
    static constexpr int kStateKindUnsupported = -250;
    static constexpr int kStateVersionUnsupported = -300;
    static constexpr int kStateInstalled = -400;

protected:
    InstallApp() = default;

private:
    // A state answer that holds only while the device is still there.
    static int WhilePresent(DeviceHandle handle, int state);
    void StoreCheckRecord(const DeviceRecord& record);
    void RunHandOff();

    // Set by Start on the main thread before any worker starts; read by all.
    std::atomic<platform::HWND> mainWindow_{0};
    uint32_t messageId_ = 0;
    std::string executableDir_; // written once by Start before workers and subscription
    std::string tempFolder_;    // executable directory + "/dltemp"
    // Made once by Start before any worker and never replaced; it guards its own lists.
    std::unique_ptr<Catalogue> catalogue_;

    // Flags read across threads.
    std::atomic<bool> running_{false};
    std::atomic<bool> subscribed_{false};
    std::atomic<bool> enterprise_{false}; // set by a device check, never cleared in a run
    std::atomic<bool> jailbroken_{false};
    std::atomic<bool> deviceInstallRunning_{false}; // guard of StartDeviceInstall
    std::atomic<bool> handOffRunning_{false};       // guard of StartPcWorkflow

    // The current-device-id lock: taken inside the device lock by OnInsertDevice, never the other
    // way round.
    WorkflowLock currentIdLock_;
    std::string currentDeviceId_; // set once per run

    // Written by the checks on the first-phase thread, read by the downloads and the hand-off.
    std::mutex checkRecordLock_;
    DeviceRecord checkRecord_{};
};

} // namespace app
