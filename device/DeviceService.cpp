#include "device/Binding.h"
#include "platform/LastError.h"
#include "platform/Services.h"

namespace device {

int MdEnsureDeviceService() {
    constexpr std::u16string_view kService = u"Apple Mobile Device";
    platform::ServiceState state = platform::QueryServiceState(kService);
    if (state == platform::ServiceState::Absent)
        return -1;
    if (platform::CanControlService(kService)) {
        uint32_t rc = platform::StartServiceByName(kService);
        return rc == platform::ERROR_SUCCESS || rc == platform::ERROR_SERVICE_ALREADY_RUNNING ? 0
                                                                                              : -1;
    }
    // Only the status may be read: a running service is all that is needed.
    return state == platform::ServiceState::Running ? 0 : -2;
}

} // namespace device
