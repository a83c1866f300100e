/*
 * Starts an installer or the suite with its path quoted, waits for it without a time limit and
 * turns its exit status into an int, logging the start, any failure and the result.
 */
#include "app/RunAndWait.h"

#include <string>

#include "log/Log.h"
#include "platform/LastError.h"
#include "platform/Process.h"

namespace app {

int RunAndWait(std::string_view executable, std::string_view arguments, std::string_view folder) {
    std::string program(executable);
    logging::Log("RunAndWait %s", program.c_str());
    // No length cap: a cut line would hand the suite a cut /crypt text.
    std::string commandLine = "\"" + program + "\" " + std::string(arguments);
    int code = kRunFailed;
    platform::ProcessHandle process = platform::StartProcess(commandLine, folder);
    if (!process.valid()) {
        logging::Log("RunAndWait %s Start Error %u", program.c_str(), platform::GetLastError());
    } else if (auto exit = platform::WaitForProcess(process)) {
        // A status of 255 is read back as -1, so a program that exits with -1 reaches callers as
        // -1; a status of 1 stays 1.
        code = *exit == 255 ? -1 : *exit;
    } else {
        logging::Log("RunAndWait %s Wait Error %u", program.c_str(), platform::GetLastError());
    }
    logging::Log("RunAndWait %s Ret %d", program.c_str(), code);
    return code;
}

} // namespace app
