#pragma once
// One device's values as the device checks read them. Texts are zero-terminated byte strings,
// cut to their buffer; the record is zero-filled before every read, so unread fields are 0.
#include <cstdint>

namespace app {

constexpr int kDeviceTextSize = 256;

struct DeviceRecord {
    char udid[kDeviceTextSize];        // "UniqueDeviceID"; a locked device: the device identifier
    char name[kDeviceTextSize];        // "DeviceName"
    char kind[kDeviceTextSize];        // "DeviceClass": iPhone, iPad, iPod
    char wifiAddress[kDeviceTextSize]; // "WiFiAddress"
    char versionText[kDeviceTextSize]; // "ProductVersion"
    int32_t version;                   // major * 65536 + minor * 256 + patch, -1 when unreadable
    int32_t pairingLocked;             // 1: the connection was refused with the passcode error
    int32_t passcodeSet;               // 1: the device reports a passcode
    int32_t jailbroken;                // 1: "com.apple.afc2" can be started
};

} // namespace app
