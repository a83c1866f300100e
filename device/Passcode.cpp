#include "device/Passcode.h"

#include "device/Errors.h"
#include "device/Session.h"
#include "device/ValueText.h"
#include "platform/LastError.h"

namespace device {

int MdCheckPasscode(AMDeviceRef device) {
    char state[128];
    {
        MdSession session(device);
        if (!session.ok())
            return -1;
        // The session's end keeps the last error, so a failed read reports its own reason.
        if (MdCopyValueString(device, nullptr, "PasswordProtected", state, sizeof state) == -1)
            return -1;
    }
    if (state[0] == '1') {
        platform::SetLastError(kMdErrorPasscode);
        return -1;
    }
    return 0;
}

} // namespace device
