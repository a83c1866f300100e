#pragma once
// Error codes the simulated devices answer with: device codes in Apple's 0xE8000000 range, file
// service codes as small non-negative numbers.
#include <cstdint>

namespace sim {

constexpr int kErrorNotConnected = static_cast<int>(0xE8000084); // device away or not connected
constexpr int kErrorNoSession = static_cast<int>(0xE800000D);    // no session started
constexpr int kErrorInvalidPairing = static_cast<int>(0xE8000025);
constexpr int kErrorPasscode = static_cast<int>(0xE800001A);   // locked: pairing refused
constexpr int kErrorUserDenied = static_cast<int>(0xE8000065); // the user refused pairing
constexpr int kErrorInvalidService = static_cast<int>(0xE8000022);
constexpr int kErrorInvalidArgument = static_cast<int>(0xE8000002);

constexpr int kAfcUnknown = 1;
constexpr int kAfcInvalidArgument = 7;
constexpr int kAfcNotFound = 8;
constexpr int kAfcIsDirectory = 9;
constexpr int kAfcPermission = 10;

} // namespace sim
