// The executable version reader on arbitrary bytes (PE, ELF or a bare version block): it must
// never read outside the input, whatever lengths and offsets the bytes claim.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/FileVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    platform::ReadVersionString(bytes, platform::kVersionLanguageBlock, "FileVersion");
    platform::ReadVersionStringFromBlock(bytes, platform::kVersionLanguageBlock, "FileVersion");
    return 0;
}
