#pragma once
// A check made before a binary property list is handed to libplist: the version in Debian 12
// aborts the process (a failed assertion) when it reads back a dictionary key that holds a zero
// character, so such lists are refused here instead.
#include <cstddef>
#include <cstdint>

namespace sim {

// True when every dictionary key of the binary property list is a string without a zero
// character; false when one is not, or when the list's tables cannot be read.
bool BinaryPlistKeysAreSafe(const uint8_t* bytes, size_t length);

} // namespace sim
