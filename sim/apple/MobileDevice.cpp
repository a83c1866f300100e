// Loaded and bound, never called. Making a device from properties is not simulated: there is
// never such a device.
extern "C" __attribute__((visibility("default"))) void* AMDeviceCreateFromProperties(const void*) {
    return nullptr;
}
