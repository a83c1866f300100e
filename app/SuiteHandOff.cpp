/*
 * Hands the device's packages over to the vendor suite. It copies each package's downloaded file
 * for the device's kind into dltemp/install, writes dltemp/install.cfg to list them, then runs the
 * suite with an encoded command line that names the device and this program's window. The suite's
 * exit code becomes a workflow message. RunSuiteHandOff drives the whole path and reads the
 * catalogue only through one copy of its package list.
 */
#include "app/SuiteHandOff.h"

#include <algorithm>
#include <cstdio>
#include <json/json.h>
#include <memory>

#include "app/CryptArgs.h"
#include "app/RunAndWait.h"
#include "app/SuiteRegistration.h"
#include "app/WorkflowMessage.h"
#include "log/Log.h"
#include "platform/DirectoryTree.h"
#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/Module.h"
#include "platform/Process.h"

namespace app {

namespace {

// A device id is a hexadecimal text with dashes; anything that could end the id's word in the
// suite's command line (a blank, a quote) would let the device name further switches.
bool IsSafeDeviceId(std::string_view id) {
    // Only letters, digits, '-', '_' and '.' pass, and an empty id fails, so "/deviceid" is always
    // followed by one word of the id itself.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-' || c == '_' || c == '.';
    });
}

// The catalogue's packages, copied one record at a time (about 34 KB each). The list is filled
// once per run before the workflow starts, so the copies agree with each other.
std::vector<PackageRecord> CopyPackages(const Catalogue& catalogue) {
    std::vector<PackageRecord> packages;
    int count = catalogue.GetPackageCount();
    packages.reserve(static_cast<size_t>(std::max(count, 0)));
    // One heap record serves as the buffer for every GetPackage call; an index for which
    // GetPackage answers false is skipped, so the result may hold fewer than count records, and a
    // negative count gives none.
    auto record = std::make_unique<PackageRecord>();
    for (int i = 0; i < count; ++i)
        if (catalogue.GetPackage(i, *record))
            packages.push_back(*record);
    return packages;
}

void ReportSuiteAnswer(int result, const std::string& suitePath) {
    // 0 and 1 close every window (1 opens the suite first), -1 shows the second first dialog, and
    // anything else, kRunFailed included, shows the error dialog with kErrorHandOffFailed.
    switch (result) {
    case 0:
        PostWorkflowMessage(DEF_MESS_CLOSEALL, 0, 0, 0, 0);
        break;
    case 1:
        // Opened before the message: the quit that follows may end this program at once.
        if (!platform::StartDetachedProcess(platform::QuoteArgument(suitePath)))
            logging::Log("ShellExecute %s Error %u", suitePath.c_str(), platform::GetLastError());
        PostWorkflowMessage(DEF_MESS_CLOSEALL, 0, 0, 0, 0);
        break;
    case -1:
        PostWorkflowMessage(DEF_MESS_SHOWFIRSTDLG2, 0, 0, 0, 0);
        break;
    default:
        PostWorkflowMessage(DEF_MESS_SHOWERRORDLG, kErrorHandOffFailed, 0, 0, 0);
        break;
    }
}

} // namespace

std::string InstallFolderOf(std::string_view executableDir) {
    return std::string(executableDir) + "/dltemp/install";
}

std::string InstallListPathOf(std::string_view executableDir) {
    return std::string(executableDir) + "/dltemp/install.cfg";
}

std::string EntryKind(const HandOffJob& job) {
    // Enterprise mode always selects the "ent" slot; otherwise only ASCII capitals are lowered, so
    // "iPhone" becomes "iphone" as FindDeviceEntry needs.
    if (job.enterprise)
        return "ent";
    std::string kind = job.deviceKind;
    for (char& c : kind)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return kind;
}

bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos;
}

std::string BuildInstallList(const std::vector<PackageRecord>& packages, std::string_view kind) {
    Json::Value list(Json::objectValue);
    for (const PackageRecord& record : packages) {
        const DeviceEntry* entry = FindDeviceEntry(record, kind);
        // The entry choice and name check match LayOutInstallFolder, so the list names the packs
        // it tries to copy; a later package with the same pack name replaces the earlier member,
        // and installmodel is written as a JSON string such as "2".
        if (!entry || !IsPlainFileName(entry->pack))
            continue;
        Json::Value member(Json::objectValue);
        member["installmodel"] = std::to_string(entry->installmodel);
        list[entry->pack] = member;
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = ""; // compact: no blanks, no line breaks
    return Json::writeString(writer, list) + "\n";
}

std::string BuildSuiteCommandLine(bool enterprise, std::string_view deviceId,
                                  std::string_view executableDir, platform::HWND mainWindow) {
    // A window handle travels as the signed decimal of its low 32 bits.
    int32_t window = static_cast<int32_t>(static_cast<uint32_t>(mainWindow & 0xFFFFFFFFu));
    // Without enterprise mode the line starts with two blanks; the directory is quoted but the
    // device id is not, which is why RunSuiteHandOff checks the id first.
    return std::string(enterprise ? "/ent" : " ") + " /debmodel /Vigil /deviceid " +
           std::string(deviceId) + " /currpath \"" + std::string(executableDir) + "\" /hwnd " +
           std::to_string(window);
}

bool LayOutInstallFolder(const std::vector<PackageRecord>& packages, std::string_view kind,
                         std::string_view sourceFolder, std::string_view executableDir) {
    std::string installFolder = InstallFolderOf(executableDir);
    // A tree that cannot be removed is only logged: the delete and copy for each pack below
    // replace a stale file of the same name.
    if (!platform::DeleteDirectoryTree(installFolder))
        logging::Log("HandOff cannot empty %s Error %u", installFolder.c_str(),
                     platform::GetLastError());
    platform::CreateDirectory(std::string(executableDir) + "/dltemp");
    // An install folder that already exists counts as success.
    if (!platform::CreateDirectory(installFolder) && !platform::IsDirectory(installFolder)) {
        logging::Log("HandOff cannot create %s Error %u", installFolder.c_str(),
                     platform::GetLastError());
        return false;
    }
    for (const PackageRecord& record : packages) {
        const DeviceEntry* entry = FindDeviceEntry(record, kind);
        if (!entry)
            continue;
        if (!IsPlainFileName(entry->pack)) {
            logging::Log("HandOff refuses pack name %s", entry->pack);
            continue;
        }
        std::string target = installFolder + "/" + entry->pack;
        platform::DeleteFile(target);
        std::string source = std::string(sourceFolder) + "/" + entry->pack;
        // A failed copy is only logged, and the list written below still names that pack.
        if (!platform::CopyFile(source, target, false))
            logging::Log("HandOff copy %s Error %u", source.c_str(), platform::GetLastError());
    }
    std::string listPath = InstallListPathOf(executableDir);
    if (!platform::WriteFileAtomically(listPath, BuildInstallList(packages, kind))) {
        logging::Log("HandOff cannot write %s Error %u", listPath.c_str(),
                     platform::GetLastError());
        return false;
    }
    return true;
}

int RunSuiteHandOff(const Catalogue& catalogue, const HandOffJob& job) {
    // Posted first, so the window learns of the hand-off even when it ends at once with
    // kRunFailed.
    PostWorkflowMessage(DEF_MESS_IN_START, 0, 0, 0, 0);
    std::string executableDir =
        job.executableDir.empty() ? platform::GetExecutableDir() : job.executableDir;
    bool laidOut = LayOutInstallFolder(CopyPackages(catalogue), EntryKind(job),
                                       catalogue.tempFolder(), executableDir);

    std::string suitePath;
    IsSuiteInstalled(&suitePath); // only the path is wanted; a missing suite fails to start
    // The result stays kRunFailed when the id is refused or the lay-out failed, and
    // ReportSuiteAnswer turns that into the error dialog.
    int result = kRunFailed;
    if (!IsSafeDeviceId(job.deviceId)) {
        logging::Log("HandOff refuses device id %s", job.deviceId.c_str());
    } else if (laidOut) {
        std::string arguments = EncodeCryptArgs(
            BuildSuiteCommandLine(job.enterprise, job.deviceId, executableDir, job.mainWindow));
        result = RunAndWait(suitePath, arguments, catalogue.tempFolder());
    }
    ReportSuiteAnswer(result, suitePath);
    return result;
}

} // namespace app
