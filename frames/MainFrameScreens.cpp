// The main frame's screens: step texts, the completed list, the check, install and download
// modes, and the queue of the error screen.
#include <algorithm>

#include "frames/ErrorFrame.h"
#include "frames/FrameControls.h"
#include "frames/FrameTexts.h"
#include "frames/MainFrame.h"
#include "frames/MainFrameState.h"
#include "frames/ProgressFile.h"
#include "platform/Module.h"
#include "ui/builders/ControlBuilders.h"
#include "ui/host/SkinControl.h"
#include "ui/host/SkinFrame.h"

namespace frames {

using platform::HWND;

namespace {

// Each completed item is cut to this many UTF-16 units before it is shown or saved, so a long item
// never overflows its row or its line in the file.
constexpr size_t kItemChars = 255;
// The downloading status (prefix plus package title) is cut to this many units before it reaches
// control 1017.
constexpr size_t kDownloadTextChars = 1023;

// The label of the main frame, made from the layout when the frame has none yet.
void EnsureLabel(int id) {
    // Creates the label only when the window has a frame and no child with that id yet, so
    // repeated calls make at most one label; without a frame nothing happens.
    MainFrameState& s = MainState();
    ui::SkinFrame* frame = FrameFor(s.window);
    if (frame && !frame->FindChild(id))
        ui::CreateLabel(frame, s.layout, id);
}

// Label 1017 is made on first use, so the status can be written before any mode screen has created
// it.
void SetStatus(std::u16string_view text) {
    EnsureLabel(1017);
    SetControlText(MainState().window, 1017, text);
}

// The items the completed list shows: the last three, oldest first.
std::vector<std::u16string> ShownItems() {
    const std::vector<std::u16string>& items = MainState().doneItems;
    // Starts three from the end without letting the unsigned size wrap: with 5 items, first is 2
    // and items 2, 3, 4 are shown; with 2 items, first is 0 and both are shown.
    size_t first = items.size() > 3 ? items.size() - 3 : 0;
    std::vector<std::u16string> shown;
    for (size_t i = first; i < items.size(); ++i)
        shown.push_back(items[i].substr(0, kItemChars));
    return shown;
}

} // namespace

// Both labels are ensured before the range check, so they exist even for a step outside 1 to 3;
// such a step leaves their texts as they were. Step n reads entry n - 1 of each table, for example
// step 2 reads index 1.
void ShowStepTexts() {
    MainFrameState& s = MainState();
    EnsureLabel(1003);
    EnsureLabel(1029);
    if (s.step < 1 || s.step > 3)
        return;
    SetControlText(s.window, 1029, kStepNumbers[s.step - 1]);
    SetControlText(s.window, 1003, kStepHeadings[s.step - 1]);
}

// All six controls are blanked first, so a shorter list leaves no stale rows. Item i goes to
// control 1031 + i and its mark to 1034 + i; ShownItems never returns more than three, so the ids
// stay within 1031 to 1036.
void RefreshDoneList() {
    HWND window = MainState().window;
    for (int id = 1031; id <= 1036; ++id)
        SetControlText(window, id, u"");
    std::vector<std::u16string> shown = ShownItems();
    for (size_t i = 0; i < shown.size(); ++i) {
        SetControlText(window, 1031 + static_cast<int>(i), shown[i]);
        SetControlText(window, 1034 + static_cast<int>(i), kDoneMark);
    }
}

// A text already in the list, compared in full before any cut, is ignored and the list is not
// redrawn.
void AddDoneItem(std::u16string_view text) {
    std::vector<std::u16string>& items = MainState().doneItems;
    if (std::find(items.begin(), items.end(), text) != items.end())
        return;
    items.emplace_back(text);
    RefreshDoneList();
}

// An empty executable folder in the options falls back to the platform's own. Only what ShownItems
// returns is saved, that is the last three items, each cut to kItemChars.
void SaveProgressFile() {
    std::string folder = MainState().options.executableDir;
    if (folder.empty())
        folder = platform::GetExecutableDir();
    WriteCompletedSteps(folder + "/save.ini", ShownItems());
}

// Step 1 empties the completed list; steps 2 and 3 set their status; any other step keeps the
// current status. Every step resets bar 1014 to 0.
void SetStep(int step) {
    MainFrameState& s = MainState();
    s.step = step;
    if (step == 1)
        s.doneItems.clear();
    if (step == 2)
        SetControlText(s.window, 1017, kStatusCheckSystem);
    if (step == 3)
        SetControlText(s.window, 1017, kStatusCheckData);
    SetBarPosition(s.window, 1014, 0);
    ShowStepTexts();
    RefreshDoneList();
}

void ShowCheckMode() {
    HWND window = MainState().window;
    for (int id : {1004, 1013, 1020, 1027, 1002, 1019, 1015, 1016, 1024, 1025, 1026})
        ShowControl(window, id, false);
    ShowControl(window, 1014, true);
    ShowControl(window, 1009, true);
    EnableControl(window, 1011, true);
    for (int id : {1028, 1029, 1031, 1032, 1033, 1034, 1035, 1036})
        ShowControl(window, id, true);
    SetStatus(kStatusCheckDriver);
    ShowControl(window, 1017, true);
    ShowStepTexts();
    // ShowStepTexts, just above, ensures label 1003 exists, so the heading is found and moved
    // here.
    if (ui::SkinControl* heading = ControlOf(window, 1003))
        heading->MoveTo(104, 85, true);
    RefreshDoneList();
}

// A kind other than 100 or 200 leaves the status text as it was; the bar is reset to 0 for every
// kind.
void ShowInstallMode(int kind) {
    HWND window = MainState().window;
    ShowControl(window, 1004, false);
    ShowControl(window, 1014, true);
    ShowControl(window, 1013, false);
    ShowControl(window, 1020, false);
    EnableControl(window, 1011, true);
    SetBarPosition(window, 1014, 0);
    ShowControl(window, 1019, false);
    EnsureLabel(1017);
    if (kind == 100)
        SetControlText(window, 1017, kStatusUpdateDriver);
    else if (kind == 200)
        SetControlText(window, 1017, kStatusInstallCore);
    ShowControl(window, 1017, true);
    ShowStepTexts();
    ShowControl(window, 1004, true);
    RefreshDoneList();
    ShowControl(window, 1024, false);
    ShowControl(window, 1025, false);
}

void ShowDownloadProgress(int type, int percent, int extra) {
    HWND window = MainState().window;
    EnsureLabel(1017);
    ShowControl(window, 1017, true);
    ShowStepTexts();
    RefreshDoneList();
    // Known types set a status and then move the bar to percent; an unknown type resets the bar to
    // 0 and returns early, leaving the status unchanged.
    switch (type) {
    case 100:
        SetControlText(window, 1017, kStatusDownloadDriver);
        break;
    case 200:
        SetControlText(window, 1017, kStatusInstallCore);
        break;
    case 300:
    case 400:
        SetControlText(window, 1017, kStatusDownloadSupport);
        break;
    case 500: {
        // PackageTitle is empty for an index with no package, so the status is then the bare
        // prefix.
        std::u16string text = std::u16string(kStatusDownloading) + PackageTitle(extra);
        SetControlText(window, 1017, std::u16string_view(text).substr(0, kDownloadTextChars));
        break;
    }
    default:
        SetBarPosition(window, 1014, 0);
        return;
    }
    SetBarPosition(window, 1014, percent);
}

// Only stores the record and starts timer kTimerPendingError for 300 ms; the error screen is not
// shown from here. A second call before then replaces the stored record and flag.
void QueueErrorScreen(const app::WorkflowMessage& record, bool unlock) {
    MainFrameState& s = MainState();
    s.pendingRecord = record;
    s.pendingUnlock = unlock;
    s.errorPending = true;
    StartMainTimer(kTimerPendingError, 300);
}

} // namespace frames
