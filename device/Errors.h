#pragma once
// The device layer's error codes, left in the calling thread's last-error value.
#include <cstdint>

namespace device {

constexpr uint32_t kMdErrorLibraries = 60001;       // Apple folders or libraries missing
constexpr uint32_t kMdErrorService = 60002;         // "Apple Mobile Device" not running
constexpr uint32_t kMdErrorNoValue = 60003;         // the device did not return the value
constexpr uint32_t kMdErrorInfoPlist = 60013;       // an Info.plist could not be parsed
constexpr uint32_t kMdErrorFileServiceBase = 60800; // + a non-negative file-service error
constexpr uint32_t kMdErrorUnknownDevice = 0xE800000B;
constexpr uint32_t kMdErrorPasscode = 0xE800001A;

// The calling thread's last-error value, read right after a failed operation.
uint32_t MdLastError();

} // namespace device
