#include "device/Errors.h"
#include "device/Sessions.h"
#include "device/Values.h"
#include "platform/LastError.h"

namespace device {

int MdCheckPasscode(AMDeviceRef device) {
    if (MdConnect(device) != 0)
        return -1;
    char state[128];
    int read = MdCopyValueString(device, nullptr, "PasswordProtected", state, sizeof state);
    uint32_t readError = platform::GetLastError();
    MdDisconnect(device);
    if (read == -1) {
        platform::SetLastError(readError); // the read's reason, not the disconnect's
        return -1;
    }
    if (state[0] == '1') {
        platform::SetLastError(kMdErrorPasscode);
        return -1;
    }
    return 0;
}

} // namespace device
