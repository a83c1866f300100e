#include "platform/x11/X11Errors.h"

#include <cstdio>
#include <cstdlib>

namespace platform::x11 {

namespace {

// The innermost trap. Xlib calls the handler on the thread that made the request, which is the
// user-interface thread for every X call of the program.
ErrorTrap* gTrap = nullptr;
int gReported = 0;
constexpr int kReportLimit = 20;

int OnIoError(Display*) {
    std::fprintf(stderr, "x11: the connection to the display was lost\n");
    std::exit(1);
}

} // namespace

int OnXError(Display* display, XErrorEvent* e) {
    if (gTrap && gTrap->display_ == display) {
        ++gTrap->errors_;
        return 0;
    }
    if (gReported++ < kReportLimit) {
        char text[128] = "";
        XGetErrorText(display, e->error_code, text, sizeof text);
        std::fprintf(stderr, "x11: error %d (%s), request %d.%d, resource 0x%lx\n", e->error_code,
                     text, e->request_code, e->minor_code, e->resourceid);
    }
    return 0;
}

void InstallErrorHandlers() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnIoError);
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), outer_(gTrap) {
    XSync(display_, False); // errors of earlier requests are not ours
    gTrap = this;
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    gTrap = outer_;
}

bool ErrorTrap::Failed() {
    XSync(display_, False);
    return errors_ != 0;
}

} // namespace platform::x11
