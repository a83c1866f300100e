#include "platform/window/Backend.h"

namespace platform::window {

// The x11 backend is not built yet: no display opens, so the headless backend is used.
std::unique_ptr<Backend> MakeX11Backend(const DisplayOptions&) {
    return nullptr;
}

} // namespace platform::window
