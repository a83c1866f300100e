#pragma once
// Starting the device layer and hearing about device arrival and removal. A device is the opaque
// handle Apple's notification delivers.
#include "device/contract/AppleContract.h"

namespace device {

// Called on Apple's notification thread with (device, 1) on arrival and (device, 0) on removal.
using MdDeviceListener = void (*)(AMDeviceRef device, int attached);
constexpr int kMdListenerSlots = 16;

// Starts the layer (environment, service, binding) and subscribes to device notifications again.
// Returns the listener's slot, or -1 when all slots are taken (the subscription is still made).
// Failures: -1 with 60001, the service check's -1 or -2 with 60002, -1 with 60001 for the binding.
int MdSubscribe(MdDeviceListener listener);

} // namespace device
