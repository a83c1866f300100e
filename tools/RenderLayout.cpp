// Renders one layout of the skin archive, with its controls, on the headless display to a PNG:
//
//   vigil-render-layout LAYOUT OUT.png [--skin FILE.zip] [--os-major N] [--progress P]
//                       [--as ID=KIND]...
//
// LAYOUT is an archive path such as "MainFrame/VigilFrame.dat". The archive is the one linked
// into this program unless --skin names a ZIP file. Each control section is built by the builder
// its keys suggest; --as ID=KIND (image, label, checkbox, link, menu, textbutton, imagebutton,
// progress, skip) overrides the guess. --progress sets every progress bar's position.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Automation.h"
#include "platform/Display.h"
#include "platform/Environment.h"
#include "platform/Module.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "ui/builders/ControlBuilders.h"
#include "ui/builders/LayoutKeys.h"
#include "ui/host/SkinFrame.h"
#include "ui/skin/SkinArchive.h"
#include "ui/skin/SkinFileCache.h"
#include "ui/skin/SkinReaders.h"
#include "ui/text/DefaultFontFace.h"

namespace {

// The options gathered from the command line. kinds maps a section id to the builder forced by
// --as, and progress is the position given to every progress bar.
struct Options {
    std::u16string layout;
    std::string output;
    std::string skin;
    int progress = 60;
    std::map<int, std::string> kinds;
    // Shown on the system's display for this long before the picture is taken (0: headless).
    int holdMs = 0;
};

// The decimal section names of the layout, in file order.
std::vector<int> SectionIds(const std::u16string& text) {
    std::vector<int> ids;
    for (std::size_t open = text.find(u'['); open != std::u16string::npos;
         open = text.find(u'[', open + 1)) {
        std::size_t close = text.find(u']', open);
        if (close == std::u16string::npos || close == open + 1 || close - open > 10)
            continue;
        bool digits = true;
        int id = 0;
        for (std::size_t i = open + 1; i < close; ++i) {
            digits = digits && text[i] >= u'0' && text[i] <= u'9';
            id = id * 10 + (text[i] - u'0');
        }
        if (digits && id != 0)
            ids.push_back(id);
    }
    return ids;
}

// A key counts as present when it reads back a non-empty value of up to 256 characters.
bool Has(std::u16string_view path, int id, std::u16string_view key) {
    return !ui::ReadSkinString(path, id, key, 256).empty();
}

// The order of checks decides ties. A section with both backimage and image becomes a progress
// bar, and state_cnt separates buttons from checkboxes and images.
std::string GuessKind(std::u16string_view path, int id) {
    if (Has(path, id, u"backimage"))
        return "progress";
    if (Has(path, id, u"flage_img") || Has(path, id, u"SelectColor") || Has(path, id, u"textx"))
        return "menu";
    if (Has(path, id, u"FontColor1"))
        return "link";
    if (Has(path, id, u"image")) {
        const bool text = Has(path, id, u"text") || Has(path, id, u"FontColor");
        if (Has(path, id, u"state_cnt"))
            return text ? "textbutton" : "imagebutton";
        return text ? "checkbox" : "image";
    }
    if (Has(path, id, u"text") || Has(path, id, u"FontSize"))
        return "label";
    return "skip";
}

// Sections are built in file order. Link labels get the section's own x and y, while images and
// menu items are passed -1, -1.
void Build(ui::SkinFrame* frame, const Options& options) {
    const std::u16string& path = options.layout;
    const std::u16string* text = ui::GetSkinFileText(path);
    if (!text)
        return;
    for (int id : SectionIds(*text)) {
        auto given = options.kinds.find(id);
        const std::string kind = given != options.kinds.end() ? given->second : GuessKind(path, id);
        const int x = ui::GetSkinInt(path, id, u"x"), y = ui::GetSkinInt(path, id, u"y");
        void* made = nullptr;
        if (kind == "image")
            made = ui::CreateImageControl(frame, path, id, -1, -1);
        else if (kind == "label")
            made = ui::CreateLabel(frame, path, id);
        else if (kind == "checkbox")
            made = ui::CreateCheckBox(frame, path, id);
        else if (kind == "link")
            made = ui::CreateLinkLabel(frame, path, id, x, y);
        else if (kind == "menu")
            made = ui::CreateMenuItem(frame, path, id, -1, -1);
        else if (kind == "textbutton")
            made = ui::CreateTextButton(frame, path, id);
        else if (kind == "imagebutton")
            made = ui::CreateImageButton(frame, path, id);
        else if (kind == "progress") {
            auto* bar = ui::CreateProgressBar(frame, path, id);
            if (bar)
                bar->SetPosition(options.progress);
            made = bar;
        }
        // Each section is reported on stderr, with "(not created)" when a builder returned null
        // for a kind other than skip.
        std::fprintf(stderr, "[%d] %s%s\n", id, kind.c_str(),
                     kind != "skip" && !made ? " (not created)" : "");
    }
}

constexpr const char* kUsage =
    "usage: vigil-render-layout LAYOUT OUT.png [--skin FILE.zip] [--os-major N] [--progress P]\n"
    "                           [--as ID=KIND]... [--hold MS]\n"
    "Renders LAYOUT (an archive path such as MainFrame/VigilFrame.dat) with its controls to\n"
    "OUT.png. KIND is image, label, checkbox, link, menu, textbutton, imagebutton, progress or\n"
    "skip; --os-major is 1 to 999; --progress is a whole number. --hold shows the frame on the\n"
    "display for MS milliseconds (after printing \"shown\") before the picture is taken.\n";

// Misuse exits with 2; runtime failures in main exit with 1.
int Usage(const std::string& why) {
    std::fprintf(stderr, "vigil-render-layout: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// A whole decimal number (with an optional minus) that fits an int, or nothing.
std::optional<int> WholeNumber(const std::string& text) {
    std::size_t digits = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (text.size() == digits || text.size() > digits + 9 ||
        text.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    return std::stoi(text);
}

bool KnownKind(const std::string& kind) {
    for (const char* known : {"image", "label", "checkbox", "link", "menu", "textbutton",
                              "imagebutton", "progress", "skip"})
        if (kind == known)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    // Arguments are handled left to right: the first error ends the program, and --help exits 0 as
    // soon as it is reached.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const bool takesValue = arg == "--skin" || arg == "--os-major" || arg == "--progress" ||
                                arg == "--as" || arg == "--hold";
        if (takesValue && i + 1 >= argc)
            return Usage("missing value after " + arg);
        if (arg == "--skin") {
            options.skin = argv[++i];
        } else if (arg == "--os-major") {
            const std::string value = argv[++i];
            std::optional<int> major = WholeNumber(value);
            if (!major || *major < 1 || *major > 999)
                return Usage("--os-major " + value + ": not a whole number from 1 to 999");
            // The value is stored in the environment rather than in options.
            platform::SetEnvironmentVariable("VIGIL_OS_MAJOR", value);
        } else if (arg == "--progress") {
            const std::string value = argv[++i];
            std::optional<int> progress = WholeNumber(value);
            if (!progress)
                return Usage("--progress " + value + ": not a whole number");
            options.progress = *progress;
        } else if (arg == "--hold") {
            const std::string value = argv[++i];
            std::optional<int> hold = WholeNumber(value);
            if (!hold || *hold < 1)
                return Usage("--hold " + value + ": not a whole number above 0");
            options.holdMs = *hold;
        } else if (arg == "--as") {
            const std::string value = argv[++i];
            const std::size_t eq = value.find('=');
            std::optional<int> id =
                eq == std::string::npos ? std::nullopt : WholeNumber(value.substr(0, eq));
            if (!id || !KnownKind(value.substr(eq + 1)))
                return Usage("--as " + value + ": not ID=KIND with a known KIND");
            options.kinds[*id] = value.substr(eq + 1);
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage("unknown argument " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2)
        return Usage("expected LAYOUT and OUT.png, got " + std::to_string(positional.size()) +
                     " names");
    options.layout = platform::Utf8ToUtf16(positional[0]);
    options.output = positional[1];

    // Holds a --skin archive for the rest of main, since the current-archive pointer refers to it.
    std::unique_ptr<ui::SkinArchive> own;
    if (!options.skin.empty()) {
        std::ifstream in(options.skin, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "vigil-render-layout: --skin %s: %s\n", options.skin.c_str(),
                         std::strerror(errno));
            return 1;
        }
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        if (bytes.empty()) {
            std::fprintf(stderr, "vigil-render-layout: --skin %s: empty or unreadable\n",
                         options.skin.c_str());
            return 1;
        }
        own = std::make_unique<ui::SkinArchive>(bytes);
        ui::SetCurrentSkinArchive(own.get());
    } else {
        // Without --skin, the archive linked into this program's module is opened.
        ui::OpenSkinArchive(platform::GetModuleHandle());
    }
    // The default font face is chosen from the OS major version: Tahoma below 6, otherwise the
    // Chinese face.
    ui::SetDefaultFontFace(platform::GetOsMajorVersion() < 6 ? u"Tahoma" : u"微软雅黑");
    platform::DisplayOptions display;
    // Headless unless --hold asks to show the frame on the real display.
    display.forceHeadless = options.holdMs == 0;
    platform::OpenDisplay(display);

    // Build runs as the frame's control-building callback, so the controls exist before the first
    // composition.
    const platform::HWND window = ui::CreateFrameWindow(
        0, options.layout, &platform::DefWindowProc,
        [&](ui::SkinFrame* frame) { Build(frame, options); }, -1, -1, 0, 0);
    if (!window) {
        std::fprintf(stderr, "vigil-render-layout: no frame made from %s (no such layout?)\n",
                     positional[0].c_str());
        return 1;
    }
    // A layout that starts hidden is shown for the picture.
    platform::ShowWindow(window, platform::SW_SHOW);
    // Recompose and then dispatch the pending messages so the back buffer is up to date before the
    // capture.
    if (ui::SkinFrame* frame = ui::FrameOf(window))
        frame->Recompose();
    platform::DispatchPending();
    if (options.holdMs > 0) {
        // The frame stays on the display, its messages served, until the hold timer fires.
        bool held = false;
        platform::WindowOptions timerWindow;
        timerWindow.width = 1;
        timerWindow.height = 1;
        timerWindow.proc = [&](platform::HWND w, uint32_t m, platform::WPARAM wp,
                               platform::LPARAM lp) -> platform::LRESULT {
            if (m == platform::WM_TIMER)
                held = true;
            return platform::DefWindowProc(w, m, wp, lp);
        };
        platform::HWND timer = platform::CreateWindow(timerWindow);
        platform::SetTimer(timer, 1, static_cast<uint32_t>(options.holdMs));
        // Flushed at once so a process watching stdout sees "shown" while the frame is on display.
        std::printf("shown\n");
        std::fflush(stdout);
        platform::MSG msg;
        while (!held && platform::GetMessage(&msg))
            platform::DispatchMessage(&msg);
        platform::DestroyWindow(timer);
    }
    // Cleared so that a non-zero errno after saving comes from the save; otherwise a generic
    // message is printed.
    errno = 0;
    const bool saved = platform::SaveWindowPng(window, options.output);
    const int saveError = errno;
    // The frame and display are torn down before any error is reported, whether or not the save
    // succeeded.
    ui::DestroyFrame(window);
    platform::CloseDisplay();
    if (!saved) {
        std::fprintf(stderr, "vigil-render-layout: cannot write %s: %s\n", options.output.c_str(),
                     saveError ? std::strerror(saveError) : "the PNG could not be made");
        return 1;
    }
    return 0;
}
