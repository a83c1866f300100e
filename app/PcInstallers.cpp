/*
 * Downloads Apple's driver package and the suite's setup into the catalogue's temporary folder and
 * runs each one silently, posting a begin and an end workflow message around the run. A failed
 * download stops the step with -1 before it posts either message. After any run the step answers
 * 0, so the caller goes on whatever the installer returned.
 */
#include "app/PcInstallers.h"

#include "app/RunAndWait.h"
#include "app/WorkflowMessage.h"
#include "log/Log.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/WindowService.h"

namespace app {

namespace {

// Downloads land without the execute permission; an installer gets it just before it runs.
int RunInstaller(const std::string& program, const std::string& folder) {
    // RunAndWait's exit code, or kRunFailed, is passed back unchanged.
    platform::SetExecutable(program);
    return RunAndWait(program, kSilentSwitch, folder);
}

} // namespace

int DownloadAndInstallTarvo(Catalogue& catalogue) {
    // The download writes into this folder, so it is made first; the result is not checked.
    platform::CreateDirectory(catalogue.tempFolder());
    FileSource setup = catalogue.GetFixedFile(FixedFile::Install);
    if (catalogue.DownloadFile(setup.url, catalogue.TempPath(kSuiteSetupFile), setup.md5,
                               DEF_TYPE_SUITESETUP, 0) != kDownloadOk)
        return -1;
    PostWorkflowMessage(DEF_MESS_IN_BEGIN, 0, DEF_TYPE_SUITESETUP, 0, 0);
    int result = InstallSuiteSetup(catalogue.tempFolder());
    PostWorkflowMessage(DEF_MESS_IN_END, result, DEF_TYPE_SUITESETUP, 0, 0);
    return 0;
}

int InstallSuiteSetup(const std::string& tempFolder) {
    // A running suite holds the files its setup would replace: end it instead, and let a retry
    // run the setup.
    platform::HWND suite = platform::FindWindow(kSuiteWindowClass);
    uint32_t processId = 0;
    if (suite != 0)
        platform::GetWindowThreadProcessId(suite, &processId);
    // A window whose process id cannot be learned is treated like no window, and the setup runs.
    if (suite != 0 && processId != 0) {
        logging::Log("强杀进程关闭后台程序");
        return platform::TerminateProcessById(static_cast<int>(processId), kSuiteKillExitCode) ? 1
                                                                                               : 0;
    }
    platform::Sleep(300);
    return RunInstaller(tempFolder + "/" + std::string(kSuiteSetupFile), tempFolder);
}

int DownloadAndInstallAppleDevice(Catalogue& catalogue) {
    // The system's width chooses both the catalogue's file and the local name, so the download and
    // the run use the same path.
    bool wide = platform::Is64BitSystem();
    FileSource package = catalogue.GetFixedFile(wide ? FixedFile::Apple64 : FixedFile::Apple32);
    std::string target = catalogue.TempPath(wide ? kApple64File : kApple32File);
    if (catalogue.DownloadFile(package.url, target, package.md5, DEF_TYPE_APPLEDRIVER, 0) !=
        kDownloadOk)
        return -1;
    PostWorkflowMessage(DEF_MESS_IN_BEGIN, 0, DEF_TYPE_APPLEDRIVER, 0, 0);
    RunInstaller(target, catalogue.tempFolder());
    PostWorkflowMessage(DEF_MESS_IN_END, 0, DEF_TYPE_APPLEDRIVER, 0, 0);
    return 0;
}

} // namespace app
