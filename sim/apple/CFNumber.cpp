// Numbers of the three types the callers use (32-bit, 64-bit, double) and the two booleans.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "sim/apple/CFObject.h"

namespace sim {

bool CFNumber::Equals(const CFObject& other) const {
    auto& number = static_cast<const CFNumber&>(other);
    if (kind == device::kCFNumberDoubleType || number.kind == device::kCFNumberDoubleType)
        return real == number.real;
    return integer == number.integer;
}

} // namespace sim

using namespace sim;

// Pointer variables, as the callers expect: they keep the object each one points to. The objects
// are never destroyed, so they stay valid while threads run during the process's exit.
SIM_EXPORT const device::CFBooleanRef kCFBooleanTrue = new CFBoolean(true);
SIM_EXPORT const device::CFBooleanRef kCFBooleanFalse = new CFBoolean(false);

SIM_EXPORT CFTypeID CFBooleanGetTypeID() {
    return kTypeBoolean;
}

SIM_EXPORT device::Boolean CFBooleanGetValue(device::CFBooleanRef value) {
    auto* boolean = As<CFBoolean>(value, kTypeBoolean);
    return boolean && boolean->value ? 1 : 0;
}

SIM_EXPORT CFTypeID CFNumberGetTypeID() {
    return kTypeNumber;
}

SIM_EXPORT device::CFNumberRef CFNumberCreate(device::CFAllocatorRef, CFIndex type,
                                              const void* value) {
    if (!value)
        return nullptr;
    switch (type) {
    case device::kCFNumberSInt32Type: {
        int32_t v;
        memcpy(&v, value, sizeof v);
        return new CFNumber(type, v, v);
    }
    case device::kCFNumberSInt64Type: {
        int64_t v;
        memcpy(&v, value, sizeof v);
        return new CFNumber(type, v, static_cast<double>(v));
    }
    case device::kCFNumberDoubleType: {
        double v;
        memcpy(&v, value, sizeof v);
        // Out-of-range or not-a-number values have no integer reading.
        int64_t whole = std::isfinite(v) && std::fabs(v) < 9.2e18 ? static_cast<int64_t>(v) : 0;
        return new CFNumber(type, whole, v);
    }
    default:
        return nullptr;
    }
}

// Converts to the asked type; true when the value was represented exactly.
SIM_EXPORT device::Boolean CFNumberGetValue(device::CFNumberRef number, CFIndex type, void* value) {
    auto* n = As<CFNumber>(number, kTypeNumber);
    if (!n || !value)
        return 0;
    bool exact =
        n->kind != device::kCFNumberDoubleType || static_cast<double>(n->integer) == n->real;
    switch (type) {
    case device::kCFNumberSInt32Type: {
        auto v = static_cast<int32_t>(n->integer);
        memcpy(value, &v, sizeof v);
        return exact && v == n->integer;
    }
    case device::kCFNumberSInt64Type:
        memcpy(value, &n->integer, sizeof n->integer);
        return exact;
    case device::kCFNumberDoubleType:
        memcpy(value, &n->real, sizeof n->real);
        return 1;
    default:
        return 0;
    }
}

static_assert(std::is_same_v<decltype(&CFBooleanGetTypeID), device::CFTypeIDOfKindFn>);
static_assert(std::is_same_v<decltype(&CFBooleanGetValue), device::CFBooleanGetValueFn>);
static_assert(std::is_same_v<decltype(&CFNumberGetTypeID), device::CFTypeIDOfKindFn>);
static_assert(std::is_same_v<decltype(&CFNumberCreate), device::CFNumberCreateFn>);
static_assert(std::is_same_v<decltype(&CFNumberGetValue), device::CFNumberGetValueFn>);
