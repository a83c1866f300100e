// Measures how long a program takes from its start until its window shows the offer screen on
// an X server: the time from fork until the pixel in the middle of the install button (screen
// centre + (270 - 270, 336 - 190)) turns from the empty screen's black to a colour, polled every
// half millisecond. Each program runs `runs` times; the median is printed.
//
//   bench_start_to_offer [--settle MS] [--colour RRGGBB] RUNS PROGRAM [ARGS...]
//                                                          (DISPLAY names the server)
//
// --settle waits MS after each run, untimed, before the next start: a program under Wine that
// was killed keeps the next start of the same program waiting while Wine tidies up after it.
// --colour waits for that colour rather than any: Wine maps a window before its first picture.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

unsigned long PixelAt(Display* display, int x, int y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return p & 0xFFFFFF;
}

} // namespace

int main(int argc, char** argv) {
    int settleMs = 0;
    long colour = -1; // any colour but black
    while (argc > 2 &&
           (std::string_view(argv[1]) == "--settle" || std::string_view(argv[1]) == "--colour")) {
        if (std::string_view(argv[1]) == "--settle")
            settleMs = std::atoi(argv[2]);
        else
            colour = std::strtol(argv[2], nullptr, 16);
        argc -= 2;
        argv += 2;
    }
    auto shownAt = [&](unsigned long pixel) {
        return colour < 0 ? pixel != 0 : pixel == static_cast<unsigned long>(colour);
    };
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_start_to_offer [--settle MS] [--colour RRGGBB] RUNS "
                             "PROGRAM [ARGS...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_start_to_offer: no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int x = (DisplayWidth(display, screen) - 540) / 2 + 270;
    const int y = (DisplayHeight(display, screen) - 380) / 2 + 336;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (PixelAt(display, x, y) != 0) {
            std::fprintf(stderr, "bench_start_to_offer: the screen is not empty\n");
            return 1;
        }
        auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            execv(argv[2], argv + 2);
            _exit(127);
        }
        bool shown = false;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            if (shownAt(PixelAt(display, x, y))) {
                shown = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // Until the window is gone from the screen.
        while (PixelAt(display, x, y) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!shown) {
            std::fprintf(stderr, "bench_start_to_offer: %s showed nothing\n", argv[2]);
            return 1;
        }
        times.push_back(ms);
        std::fprintf(stderr, "  run %d: %.1f ms\n", i + 1, ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    }
    std::sort(times.begin(), times.end());
    std::printf("%.1f\n", times[times.size() / 2]);
    XCloseDisplay(display);
    return 0;
}
