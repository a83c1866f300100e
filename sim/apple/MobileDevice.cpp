// Loaded and bound, never called. Making a device from properties is not simulated: there is
// never such a device.
#include "sim/apple/CFObject.h"

SIM_EXPORT void* AMDeviceCreateFromProperties(const void*) {
    return nullptr;
}
