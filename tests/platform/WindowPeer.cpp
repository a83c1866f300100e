// A stand-in for another program's window: opens a headless display, creates a window of the
// class given as argument (published in VIGIL_WINDOW_FOLDER), says "ready" on stdout and then
// reports every message of WM_USER and above as "<number> <wParam> <lParam>". It answers a sent
// WM_USER + 6 with wParam + lParam, and posts WM_USER + 7 back to the window named by the wParam
// of WM_USER + 8. WM_CLOSE ends it.
#include <cstdio>
#include <string>

#include "platform/Display.h"
#include "platform/Window.h"
#include "platform/WindowService.h"

using namespace platform;

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        bool help = argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
        std::fprintf(help ? stdout : stderr, "%susage: vigil-test-window-peer CLASS [REPORT]\n",
                     help ? "" : "vigil-test-window-peer: expected one window class name\n");
        return help ? 0 : 2;
    }
    // The report file is the peer's only output; it lives as long as the process.
    static FILE* out = argc > 2 ? std::fopen(argv[2], "w") : stdout;
    if (!out)
        return 1;
    DisplayOptions options;
    options.forceHeadless = true;
    OpenDisplay(options);
    WindowOptions o;
    o.className = argv[1];
    o.width = 10;
    o.height = 10;
    o.proc = [](HWND w, uint32_t m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m >= WM_USER) {
            std::fprintf(out, "%u %llu %lld\n", m, static_cast<unsigned long long>(wp),
                         static_cast<long long>(lp));
            std::fflush(out);
        }
        if (m == WM_USER + 6)
            return static_cast<LRESULT>(wp) + lp;
        if (m == WM_USER + 8)
            PostMessage(static_cast<HWND>(wp), WM_USER + 7, 0, 0);
        if (m == WM_USER + 9)
            PostMessage(FindWindow("HOSTKIT_IOS"), WM_USER + 7, 0, 0);
        if (m == WM_DESTROY)
            PostQuitMessage(0);
        return DefWindowProc(w, m, wp, lp);
    };
    if (!CreateWindow(o))
        return 1;
    std::fprintf(out, "ready\n");
    std::fflush(out);
    MSG msg;
    while (GetMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 0;
}
