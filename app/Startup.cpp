#include "app/Startup.h"

#include <cstdio>
#include <vector>

#include "app/WorkflowMessage.h"
#include "log/Log.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/MessageQueue.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "ui/skin/SkinArchive.h"
#include "ui/text/DefaultFontFace.h"

namespace app {

namespace {
// Written once on the main thread during start-up, read afterwards: no lock needed.
platform::ModuleHandle gInstance = 0;

constexpr uint32_t kGateReadChars = 1025; // buffer of the gate read, in UTF-16 characters
constexpr uint32_t kGateWriteChars = 256; // buffer of the gate write: 512 bytes stored

// The name the start-up log gives the display the windows went to.
const char* DisplayName(platform::DisplayKind display) {
    switch (display) {
    case platform::DisplayKind::X11:
        return "x11";
    case platform::DisplayKind::Headless:
        return "headless";
    case platform::DisplayKind::Win32:
        return "win32";
    case platform::DisplayKind::NoDisplay:
        break;
    }
    return "none";
}
} // namespace

std::u16string FormatDateStamp(const platform::LocalTime& date) {
    char text[48];
    snprintf(text, sizeof text, "%d%d%d", date.year, date.month, date.day);
    return platform::Utf8ToUtf16(text);
}

bool IsDontRemindToday() {
    using namespace platform;
    HKEY key = nullptr;
    if (RegOpenKeyEx(Hive::LocalMachine, kGateKey, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    std::vector<char16_t> buffer(kGateReadChars, u'\0');
    uint32_t type = 0;
    uint32_t size = kGateReadChars * 2;
    long rc = RegQueryValueEx(key, kGateValue, &type, buffer.data(), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return false;
    buffer.back() = u'\0'; // a value that fills the buffer still ends inside it
    std::u16string stored(buffer.data());
    return stored == FormatDateStamp(GetLocalTime());
}

void SaveDontRemind(bool ticked) {
    using namespace platform;
    std::u16string text = ticked ? FormatDateStamp(GetLocalTime()) : u"000";
    std::vector<char16_t> buffer(kGateWriteChars, u'\0');
    std::copy_n(text.begin(), std::min<size_t>(text.size(), kGateWriteChars - 1), buffer.begin());
    HKEY key = nullptr;
    if (RegOpenKeyEx(Hive::LocalMachine, kGateKey, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS &&
        RegCreateKeyEx(Hive::LocalMachine, kGateKey, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    RegSetValueEx(key, kGateValue, REG_SZ, buffer.data(), kGateWriteChars * 2);
    RegCloseKey(key);
}

bool CreateDirectoryPath(std::string_view path) {
    return platform::CreateParentFolders(path);
}

std::string DataFolderPath() {
    return platform::GetAppDataFolder() + "/Tarvo/";
}

void ChooseUiFontFace(int osMajorVersion) {
    // The face lives in the toolkit, which reads it for every control; the app only chooses it.
    ui::SetDefaultFontFace(osMajorVersion < 6 ? u"Tahoma" : u"微软雅黑");
}

const std::u16string& UiFontFace() {
    return ui::DefaultFontFace();
}

platform::ModuleHandle AppInstance() {
    return gInstance;
}

int RunInstaller(platform::ModuleHandle instance, const StartupSteps& steps) {
    if (IsDontRemindToday())
        return kExitDontRemindToday;

    platform::IgnoreFileSizeLimitSignal(); // a full disk or quota fails a download, not the run
    // Listened for from the start: a session ending while the window is still being made is
    // kept and ends the message loop as soon as it runs, rather than killing the program before
    // its shutdown could run.
    platform::QuitOnTerminationSignals(0);
    // Without its data folder the program still runs: nothing at start-up stores files there.
    std::string failedAt, reason;
    if (!platform::CreateParentFolders(DataFolderPath(), &failedAt, &reason))
        logging::Log("Start: no data folder %s: cannot make %s: %s", DataFolderPath().c_str(),
                     failedAt.c_str(), reason.c_str());
    gInstance = instance;
    ui::OpenSkinArchive(instance);
    ChooseUiFontFace(platform::GetOsMajorVersion());
    logging::Log("Start: data folder %s, skin archive %zu bytes, font face %s",
                 DataFolderPath().c_str(),
                 ui::CurrentSkinArchive() ? ui::CurrentSkinArchive()->bytes.size() : size_t{0},
                 platform::Utf16ToUtf8(UiFontFace()).c_str());
    platform::HWND mainWindow = 0;
    if (steps.createMainFrame) {
        platform::DisplayKind display = platform::OpenDisplay(steps.display);
        logging::Log("Start: display %s", DisplayName(display));
        mainWindow = steps.createMainFrame();
    }
    InstallApp& installApp = InstallApp::Instance();
    installApp.Start(mainWindow, WM_INSTALL_MSG, steps.installApp);
    installApp.StartCatalogueQuery();

    platform::MSG msg;
    while (platform::GetMessage(&msg)) {
        platform::TranslateMessage(&msg);
        platform::DispatchMessage(&msg);
    }
    logging::Log("Message loop ended");
    platform::Sleep(300);
    installApp.Stop();
    platform::Sleep(100);
    return 0;
}

} // namespace app
