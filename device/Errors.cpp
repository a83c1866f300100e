#include "device/Errors.h"

#include "platform/LastError.h"

namespace device {

uint32_t MdLastError() {
    return platform::GetLastError();
}

} // namespace device
