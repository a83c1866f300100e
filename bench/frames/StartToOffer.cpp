// Measures how long a program takes from its start until its window shows the offer screen on
// an X server: the time from fork until the pixel in the middle of the install button (screen
// centre + (270 - 270, 336 - 190)) turns from the empty screen's black to a colour, polled every
// half millisecond. Each program runs `runs` times; the median is printed.
//
//   bench_start_to_offer RUNS PROGRAM [ARGS...]     (DISPLAY names the server)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_start_to_offer RUNS PROGRAM [ARGS...]\n");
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
            if (PixelAt(display, x, y) != 0) {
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
    }
    std::sort(times.begin(), times.end());
    std::printf("%.1f\n", times[times.size() / 2]);
    XCloseDisplay(display);
    return 0;
}
