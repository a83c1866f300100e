// Presenting the main frame's 540 x 380 back buffer on a private Xvfb: through XShm, over the
// connection, and the reference, a bare XPutImage of the same pixels from a prepared XImage.
// Every iteration ends with a round trip, so each measures a present the server has carried out.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <vector>

#include "platform/Automation.h"
#include "platform/Display.h"
#include "platform/Window.h"
#include "tests/support/XvfbServer.h"

namespace {

using namespace platform;

constexpr int kWidth = 540;
constexpr int kHeight = 380;

// A function-local static, so Xvfb starts only when a benchmark first calls this; each benchmark
// checks display() and skips with "no Xvfb" when it is empty.
testsupport::XvfbServer& Server() {
    // One server for the whole run; ended when the program exits.
    static testsupport::XvfbServer server;
    return server;
}

// ARGB words of the frame's size: alpha 40 on an 8-pixel border and 255 inside, red rising across,
// green rising down, blue fixed at 0x60; at (270, 100) red is 270 * 255 / 540 = 127 and green 100
// * 255 / 380 = 67, giving 0xFF7F4360.
std::vector<uint32_t> Frame() {
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[y * kWidth + x] = (static_cast<uint32_t>(x < 8 || y < 8 ? 40 : 255) << 24) |
                                     static_cast<uint32_t>((x * 255 / kWidth) << 16) |
                                     static_cast<uint32_t>((y * 255 / kHeight) << 8) | 0x60;
    return pixels;
}

// Opens the platform display on the private server with XShm on or off, shows a layered window of
// the frame's size and presents the same pixels every iteration; SyncDisplay waits for the server
// before the next present starts.
void Present(benchmark::State& state, bool shm) {
    if (Server().display().empty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    DisplayOptions options;
    options.displayName = Server().display();
    options.useShm = shm;
    if (OpenDisplay(options) != DisplayKind::X11) {
        state.SkipWithError("the display did not open");
        return;
    }
    WindowOptions o;
    o.className = "BENCH";
    o.x = 10;
    o.y = 10;
    o.width = kWidth;
    o.height = kHeight;
    o.exStyle = WS_EX_LAYERED;
    o.proc = DefWindowProc;
    HWND w = CreateWindow(o);
    ShowWindow(w, SW_SHOW);
    std::vector<uint32_t> pixels = Frame();
    PixelView view{pixels.data(), kWidth, kHeight, true};
    for (auto _ : state) {
        PresentWindow(w, view, nullptr);
        SyncDisplay();
    }
    // Each present counts 540 * 380 * 4 = 820,800 bytes.
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
    // Closed at the end of every call, so the XShm and plain benchmarks each open a display of
    // their own with their own useShm.
    CloseDisplay();
}

void BM_PresentShm(benchmark::State& state) {
    Present(state, true);
}
void BM_PresentPlain(benchmark::State& state) {
    Present(state, false);
}

void BM_BareXPutImage(benchmark::State& state) {
    if (Server().display().empty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    Display* d = XOpenDisplay(Server().display().c_str());
    XVisualInfo info{};
    // A 32-bit TrueColor visual makes the window's depth match the 32 bits per pixel of the
    // frame's words, as the image created below expects.
    if (!d || !XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &info)) {
        state.SkipWithError("no 32-bit visual");
        return;
    }
    XSetWindowAttributes a{};
    // In X a window whose visual differs from its parent's needs its own colormap and border pixel
    // or XCreateWindow fails; the border and back pixels come from the zeroed attributes.
    a.colormap = XCreateColormap(d, DefaultRootWindow(d), info.visual, AllocNone);
    Window w = XCreateWindow(d, DefaultRootWindow(d), 10, 10, kWidth, kHeight, 0, 32, InputOutput,
                             info.visual, CWColormap | CWBorderPixel | CWBackPixel, &a);
    XMapWindow(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);
    std::vector<uint32_t> pixels = Frame();
    XImage* image = XCreateImage(d, info.visual, 32, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), kWidth, kHeight, 32, 0);
    for (auto _ : state) {
        XPutImage(d, w, gc, image, 0, 0, 0, 0, kWidth, kHeight);
        XSync(d, False);
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
    image->data = nullptr; // the pixels belong to the vector
    XDestroyImage(image);
    XFreeGC(d, gc);
    XDestroyWindow(d, w);
    XFreeColormap(d, a.colormap);
    XCloseDisplay(d);
}

BENCHMARK(BM_BareXPutImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentShm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentPlain)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
