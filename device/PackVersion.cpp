#include "device/PackVersion.h"

#include <cctype>

#include "device/ValueText.h"

namespace device {

uint32_t MdPackVersion(const char* text) {
    uint32_t packed = 0;
    int fields = 0;
    const char* p = text;
    while (p && isdigit(static_cast<unsigned char>(*p))) {
        uint32_t field = 0;
        while (isdigit(static_cast<unsigned char>(*p)))
            field = field * 10 + static_cast<uint32_t>(*p++ - '0'); // wraps; only 8 bits count
        packed = (packed << 8) + (field & 0xFF);
        ++fields;
        if (*p != '.')
            break;
        ++p;
    }
    for (; fields < 3; ++fields)
        packed <<= 8;
    return packed;
}

int MdGetProductVersion(AMDeviceRef device) {
    char version[65];
    if (MdCopyValueString(device, nullptr, "ProductVersion", version, sizeof version) == -1)
        return -1;
    return static_cast<int>(MdPackVersion(version));
}

} // namespace device
