// The main frame's answer to every workflow message (WM_INSTALL_MSG) and the catalogue result.
#include "frames/ErrorFrame.h"
#include "frames/FrameControls.h"
#include "frames/FrameTexts.h"
#include "frames/MainFrame.h"
#include "frames/MainFrameState.h"
#include "frames/SettingFrame.h"
#include "frames/TrayIcon.h"
#include "log/Log.h"
#include "platform/MessageQueue.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "ui/host/SkinFrame.h"

namespace frames {

using namespace app;

namespace {

// "<tag>  ...<description>\t已完成", the description being the completed item.
void LogDone(const char* tag, std::u16string_view item) {
    logging::Log("%s  ...%s\t%s", tag, platform::Utf16ToUtf8(item).c_str(),
                 platform::Utf16ToUtf8(kDoneMark).c_str());
}

void SetBar(int value) {
    MainFrameState& s = MainState();
    s.progressValue = value;
    SetBarPosition(s.window, 1014, value);
}

void HideBalloon() {
    HideTrayBalloon(MainState().window);
    StopMainTimer(kTimerBalloon);
}

void CheckProgress(const WorkflowMessage& r) {
    MainFrameState& s = MainState();
    switch (r.type) {
    case DEF_TEST_APPDEVICE:
        StartMainTimer(kTimerCheckAnimation, 100);
        AddDoneItem(kDoneCheckDriver);
        SetControlText(s.window, 1017, kStatusInstallCore);
        LogDone("DEF_TEST_APPDEVICE", kDoneCheckDriver);
        break;
    case DEF_TEST_DEVICEFOUND:
        SetControlText(s.window, 1017, kStatusCheckLock);
        break;
    case DEF_TEST_LOCK:
        SetBar(30);
        CloseErrorScreenIfDone();
        AddDoneItem(kDoneLock);
        SetControlText(s.window, 1017, kStatusCheckVersion);
        LogDone("DEF_TEST_LOCK", kDoneLock);
        break;
    case DEF_TEST_IOSVERSION:
        SetBar(60);
        AddDoneItem(kDoneVersion);
        SetControlText(s.window, 1017, kStatusCheckSafety);
        LogDone("DEF_TEST_IOSVERSION", kDoneVersion);
        break;
    case DEF_TEST_Vigil:
        SetBar(100);
        AddDoneItem(kDoneSafety);
        LogDone("DEF_TEST_Vigil", kDoneSafety);
        logging::Log(" DEF_TEST_Vigil  SetStep(3)");
        break;
    case DEF_TEST_TARVO:
        StartMainTimer(kTimerCheckAnimation, 100);
        AddDoneItem(kDoneInstallCore);
        LogDone("DEF_TEST_TARVO", kDoneInstallCore);
        logging::Log("DEF_TEST_TARVO  SetStep(2)");
        break;
    case 13:
        SetBar(0);
        SetStep(2);
        break;
    case DEF_TEST_DEVICEDONE:
        SetBar(0);
        s.step = 3;
        SetControlText(s.window, 1017, kStatusCheckData);
        SetBarPosition(s.window, 1014, 0);
        ShowStepTexts();
        RefreshDoneList();
        break;
    default: // even types and types outside 1 to 15
        break;
    }
}

void DownloadEnded(const WorkflowMessage& r) {
    switch (r.type) {
    case DEF_TYPE_APPLEDRIVER:
        AddDoneItem(kDoneDownloadDriver);
        LogDone("DEF_MESS_DL_END", kDoneDownloadDriver);
        break;
    case DEF_TYPE_SUPPORT_A167:
    case DEF_TYPE_SUPPORT_A345:
        AddDoneItem(kDoneDownloadSupport);
        LogDone("DEF_TYPE_A001", kDoneDownloadSupport);
        break;
    case DEF_TYPE_PACKAGE:
        AddDoneItem(std::u16string(kDoneDownloadPrefix) + PackageTitle(r.extra));
        break;
    default:
        break;
    }
}

void InstallBegins(const WorkflowMessage& r) {
    MainFrameState& s = MainState();
    s.handedOff = false;
    if (r.type == DEF_TYPE_APPLEDRIVER) {
        s.progressValue = 0;
        StartMainTimer(kTimerDriverInstall, 1800);
        ShowInstallMode(100);
    } else if (r.type == DEF_TYPE_SUITESETUP) {
        s.progressValue = 0;
        StartMainTimer(kTimerCoreInstall, 100);
        ShowInstallMode(200);
    }
}

void InstallEnded(const WorkflowMessage& r) {
    MainFrameState& s = MainState();
    s.handedOff = false;
    if (r.type == DEF_TYPE_APPLEDRIVER) {
        StopMainTimer(kTimerDriverInstall);
        SetBar(100);
        AddDoneItem(kDoneUpdateDriver);
        AddDoneItem(kDoneCheckSoftware);
        LogDone("DEF_MESS_IN_END", kDoneUpdateDriver);
    } else if (r.type == DEF_TYPE_SUITESETUP) {
        StopMainTimer(kTimerCoreInstall);
        if (r.error == 0) {
            SetBarPosition(s.window, 1014, s.progressValue);
            AddDoneItem(kDoneInstallCore);
            LogDone("DEF_MESS_IN_END", kDoneInstallCore);
            SetStep(2);
            logging::Log("DEF_MESS_IN_END  SetStep(2)");
        } else {
            QueueErrorScreen(r, false);
        }
    }
}

void CatalogueQueryEnded(const WorkflowMessage& r) {
    MainFrameState& s = MainState();
    StopMainTimer(kTimerCatalogue);
    s.lastQueryError = r.error;
    if (r.error == 0) {
        s.catalogueReady = true;
        if (s.installClicked)
            RunItunesGate();
    } else if (s.installClicked) {
        QueueErrorScreen({DEF_MESS_SHOWERRORDLG, kErrorCatalogueFailed, 100, 0, 0}, false);
    }
}

void CloseAll() {
    logging::Log("DEF_MESS_CLOSEALL");
    CloseMainFrame();
}

} // namespace

void RunItunesGate() {
    if (KillProcessByName("itunes.exe", false)) {
        StartMainTimer(kTimerItunes, 500);
        QueueErrorScreen({DEF_MESS_SHOWERRORDLG, kErrorItunesRunning, 100, 0, 0}, false);
    } else {
        StartDeviceInstallCall(false);
    }
    KillProcessByName("ituneshelper.exe", true);
}

void HandleWorkflowMessage(const WorkflowMessage& r) {
    MainFrameState& s = MainState();
    switch (r.code) {
    case DEF_MESS_SHOWFIRSTDLG:
        logging::Log("DEF_MESS_SHOWFIRSTDLG  MoveWindow 1");
        s.handedOff = false;
        break;
    case DEF_MESS_SHOWUNLOCKDLG:
        logging::Log("DEF_MESS_SHOWUNLOCKDLG   ");
        s.handedOff = false;
        CloseErrorScreenIfDone();
        QueueErrorScreen(r, true);
        HideBalloon();
        break;
    case DEF_MESS_SHOWCALLTVDLG:
        s.suiteCallMode = true;
        s.handedOff = false;
        logging::Log("DEF_MESS_SHOWCALLTVDLG  ");
        StopMainTimer(kTimerDriverInstall);
        StopMainTimer(kTimerCoreInstall);
        BeginHandOff(s.window);
        HideBalloon();
        break;
    case DEF_MESS_SHOWERRORDLG:
        s.handedOff = false;
        logging::Log(r.error == kErrorAlreadyInstalled ? "DEF_MESS_SHOWERRORDLG  ShowFinishDlg"
                                                       : "DEF_MESS_SHOWERRORDLG  ShowErrorMode");
        CloseErrorScreenIfDone();
        QueueErrorScreen(r, false);
        HideBalloon();
        break;
    case DEF_MESS_CLOSEALL:
        CloseAll();
        break;
    case DEF_MESS_SHOWPROCESSDLG:
        logging::Log("DEF_MESS_SHOWPROCESSDLG   ShowUnlockMode");
        logging::Log("DEF_MESS_SHOWPROCESSDLG ShowDownIngMode");
        s.handedOff = false;
        break;
    case DEF_MESS_SHOWFIRSTDLG2:
        s.handedOff = false;
        logging::Log("DEF_MESS_SHOWFIRSTDLG2  ShowDownIngMode");
        if (platform::IsIconic(s.window))
            platform::ShowWindow(s.window, platform::SW_RESTORE);
        platform::MoveWindow(s.window, s.savedX, s.savedY, s.width, s.height, true);
        platform::ShowWindow(s.window, platform::SW_SHOW);
        logging::Log("DEF_MESS_SHOWFIRSTDLG2  g_x = %d  g_y = %d  ShowDownIngMode", s.savedX,
                     s.savedY);
        s.step = 1;
        s.doneItems.clear();
        SetBarPosition(s.window, 1014, 0);
        ShowStepTexts();
        RefreshDoneList();
        StartDeviceInstallCall(false);
        break;
    case DEF_MESS_SHOWCALLTVDLG_EX:
        logging::Log("DEF_MESS_SHOWCALLTVDLG_EX  ");
        BeginHandOff(s.window);
        break;
    case DEF_MESS_QUERYURL_END:
        CatalogueQueryEnded(r);
        break;
    case DEF_MESS_DEVICECHECKSUCCESS:
        logging::Log("DEF_MESS_DEVICECHECKSUCCESS  ...CloseErrorFrame()");
        CloseErrorScreenIfDone();
        break;
    case DEF_MESS_TEST:
        CheckProgress(r);
        break;
    case DEF_MESS_DL_PROCESS:
        s.handedOff = false;
        ShowDownloadProgress(r.type, r.progress, r.extra);
        break;
    case DEF_MESS_DL_END:
        DownloadEnded(r);
        break;
    case DEF_MESS_IN_BEGIN:
        InstallBegins(r);
        break;
    case DEF_MESS_IN_END:
        InstallEnded(r);
        break;
    default: // 10111, 10117, 10301 and unknown codes change nothing
        break;
    }
}

} // namespace frames
