// The sync library is loaded and bound but nothing of it is called; it exports one harmless entry
// so that a bound slot of it can be seen.
#include <cstdint>

#include "sim/apple/CFObject.h"

SIM_EXPORT uint32_t ATHostConnectionGetCurrentSessionNumber(void*) {
    return 0;
}
