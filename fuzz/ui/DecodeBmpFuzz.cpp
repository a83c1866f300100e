// DecodeBmp over arbitrary bytes: it must never read past them, and what it returns must hold
// exactly width x height pixels.
#include <cstddef>
#include <cstdint>

#include "ui/image/DecodeBmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ui::Image image = ui::DecodeBmp({data, size});
    if (!image.empty() &&
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
        __builtin_trap();
    return 0;
}
