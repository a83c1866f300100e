#pragma once
// The main frame alone on the headless display, with the workflow replaced by a recorder: tests
// post workflow records to it as the workflow would and click as a user would.
#include <string>
#include <vector>

#include "app/WorkflowMessage.h"
#include "frames/MainFrame.h"
#include "tests/frames/FramePoints.h"
#include "tests/frames/UiDriver.h"

namespace frametest {

// What the frames asked of the workflow (touched on the user-interface thread only).
struct WorkflowCallLog {
    std::vector<bool> deviceInstalls; // the flag of each StartDeviceInstall
    int pcWorkflows = 0;
    int catalogueQueries = 0;
};

class FrameWorld {
public:
    FrameWorld();
    ~FrameWorld();
    // Creates the main frame on this thread, then runs the loop and the script; the loop's code.
    int Run(const std::function<void(UiDriver&)>& script);
    const std::string& folder() const { return folder_; }
    WorkflowCallLog& calls() { return calls_; }

private:
    std::string folder_;
    WorkflowCallLog calls_;
};

// Posts a record to the main window as the workflow does (wParam 1, the frame frees it).
void PostRecord(platform::HWND mainWindow, const app::WorkflowMessage& record);
// The text of a label of a frame window ("" when absent or without text).
std::u16string TextOf(platform::HWND window, int id);
bool Visible(platform::HWND window, int id);
// The centre of a control in screen coordinates.
platform::POINT CentreOf(platform::HWND window, int id);

} // namespace frametest
