#pragma once
// The program's own X error handlers (Xlib's default ones end the program on the first error),
// and a scope that collects the errors of the requests made inside it.
#include <X11/Xlib.h>

namespace platform::x11 {

// Installs the handlers once: errors outside a trap are written to stderr (the first few), a
// lost connection ends the program with exit code 1 after saying so.
void InstallErrorHandlers();

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Waits for the server to answer every request so far; true when one of them failed.
    bool Failed();

private:
    Display* display_;
    ErrorTrap* outer_;
    int errors_ = 0;
    friend int OnXError(Display*, XErrorEvent*);
};

} // namespace platform::x11
