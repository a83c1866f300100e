// Arrays: each element holds one reference.
#include <type_traits>

#include "sim/apple/CFObject.h"

namespace sim {

// Each element holds one reference, and the destructor drops it. An element shared with another
// container or caller therefore lives on until its last owner releases it.
CFArray::~CFArray() {
    for (CFObject* item : items)
        item->Release();
}

// Equals is reached through Equal, which has already matched the two type IDs, and the static_cast
// relies on that. Arrays are equal when their lengths match and each pair at the same position is
// Equal, so order matters: [1, 2] and [2, 1] differ.
bool CFArray::Equals(const CFObject& other) const {
    auto& array = static_cast<const CFArray&>(other);
    if (items.size() != array.items.size())
        return false;
    for (size_t i = 0; i < items.size(); ++i)
        if (!Equal(items[i], array.items[i]))
            return false;
    return true;
}

} // namespace sim

using namespace sim;

namespace {
// Yields null for a null reference or for an object of another type, so every entry below treats a
// wrong-type argument like a missing one.
CFArray* ArrayOf(device::CFArrayRef array) {
    return As<CFArray>(array, kTypeArray);
}
// An empty array has no valid index, since 0 < size() already fails. A negative index is rejected
// before the cast to size_t could turn it into a huge value.
bool InRange(CFArray* array, CFIndex index) {
    return array && index >= 0 && static_cast<size_t>(index) < array->items.size();
}
} // namespace

SIM_EXPORT CFTypeID CFArrayGetTypeID() {
    return kTypeArray;
}

// The allocator, capacity and callbacks are ignored. The new array is empty, and the caller owns
// its one creation reference.
SIM_EXPORT device::CFMutableArrayRef CFArrayCreateMutable(device::CFAllocatorRef, CFIndex,
                                                          const void*) {
    return new CFArray;
}

// A null value is dropped rather than stored, so these entries never put a null element into an
// array.
SIM_EXPORT void CFArrayAppendValue(device::CFMutableArrayRef array, const void* value) {
    if (auto* a = ArrayOf(array); a && value)
        a->items.push_back(Retained(Obj(value)));
}

// The element's reference is released before erase shifts the later elements down. Index 1 of [a,
// b, c] releases b and leaves [a, c].
SIM_EXPORT void CFArrayRemoveValueAtIndex(device::CFMutableArrayRef array, CFIndex index) {
    CFArray* a = ArrayOf(array);
    if (!InRange(a, index))
        return;
    a->items[static_cast<size_t>(index)]->Release();
    a->items.erase(a->items.begin() + index);
}

SIM_EXPORT CFIndex CFArrayGetCount(device::CFArrayRef array) {
    CFArray* a = ArrayOf(array);
    return a ? static_cast<CFIndex>(a->items.size()) : 0;
}

// The element comes back without a new reference. A caller that keeps it past a removal or the
// array's last release must retain it.
SIM_EXPORT const void* CFArrayGetValueAtIndex(device::CFArrayRef array, CFIndex index) {
    CFArray* a = ArrayOf(array);
    return InRange(a, index) ? a->items[static_cast<size_t>(index)] : nullptr;
}

// An index equal to the count appends. On a two-element array, index 2 adds a third element, while
// index 3 is ignored.
SIM_EXPORT void CFArraySetValueAtIndex(device::CFMutableArrayRef array, CFIndex index,
                                       const void* value) {
    CFArray* a = ArrayOf(array);
    if (!a || !value || index < 0 || static_cast<size_t>(index) > a->items.size())
        return;
    // The new value is retained before the old one is released, so storing the object a slot
    // already holds keeps it alive.
    CFObject* item = Retained(Obj(value));
    if (static_cast<size_t>(index) == a->items.size()) {
        a->items.push_back(item);
        return;
    }
    a->items[static_cast<size_t>(index)]->Release();
    a->items[static_cast<size_t>(index)] = item;
}

// Each check fails the build if an entry's signature stops matching the function-pointer type the
// device contract declares for it.
static_assert(std::is_same_v<decltype(&CFArrayGetTypeID), device::CFTypeIDOfKindFn>);
static_assert(std::is_same_v<decltype(&CFArrayCreateMutable), device::CFArrayCreateMutableFn>);
static_assert(std::is_same_v<decltype(&CFArrayAppendValue), device::CFArrayAppendValueFn>);
static_assert(
    std::is_same_v<decltype(&CFArrayRemoveValueAtIndex), device::CFArrayRemoveValueAtIndexFn>);
static_assert(std::is_same_v<decltype(&CFArrayGetCount), device::CFArrayGetCountFn>);
static_assert(std::is_same_v<decltype(&CFArrayGetValueAtIndex), device::CFArrayGetValueAtIndexFn>);
static_assert(std::is_same_v<decltype(&CFArraySetValueAtIndex), device::CFArraySetValueAtIndexFn>);
