// The reference of the start-to-offer benchmark: the least a program can do to show a window of
// the main frame's size with a picture in it. It maps a 540 x 380 window in the middle of the
// screen and puts one image (a generated picture of the frame's size) into it on every expose,
// until it is killed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const int width = 540, height = 380;
    const int screen = DefaultScreen(display);
    const int x = (DisplayWidth(display, screen) - width) / 2;
    const int y = (DisplayHeight(display, screen) - height) / 2;
    Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), x, y, width, height, 0, 0, 0);
    XSetWindowAttributes attributes;
    attributes.override_redirect = True; // placed where asked, as the installer's pop-up is
    XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    // One picture: a white card with a red band where the install button sits.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
    for (int row = 315; row < 357; ++row)
        for (int col = 165; col < 375; ++col)
            pixels[static_cast<size_t>(row) * width + col] = 0xFFC0392Bu;
    XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), width, height, 32, 0);
    GC gc = XCreateGC(display, window, 0, nullptr);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            XPutImage(display, window, gc, image, 0, 0, 0, 0, width, height);
            XFlush(display);
        }
    }
}
