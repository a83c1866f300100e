// Byte blocks. The no-copy form copies all the same: the caller's bytes may go away first.
#include <cstring>
#include <type_traits>

#include "sim/apple/CFObject.h"

namespace sim {
// Compares whole vectors, so blocks of different lengths are unequal even when one is a prefix of
// the other.
bool CFData::Equals(const CFObject& other) const {
    return bytes == static_cast<const CFData&>(other).bytes;
}
} // namespace sim

using namespace sim;

SIM_EXPORT CFTypeID CFDataGetTypeID() {
    return kTypeData;
}

// A negative length, or a null pointer with a positive length, yields null. A null pointer with
// length 0 gives an empty block.
SIM_EXPORT device::CFDataRef CFDataCreate(device::CFAllocatorRef, const uint8_t* bytes,
                                          CFIndex length) {
    if (length < 0 || (length > 0 && !bytes))
        return nullptr;
    return new CFData(std::vector<uint8_t>(bytes, bytes + length));
}

// The capacity is ignored. The block starts empty and grows through CFDataSetLength or
// CFDataAppendBytes.
SIM_EXPORT device::CFMutableDataRef CFDataCreateMutable(device::CFAllocatorRef, CFIndex) {
    return new CFData;
}

// The bytes are copied, so the deallocator argument is never used and the caller's buffer stays
// the caller's to free.
SIM_EXPORT device::CFDataRef CFDataCreateWithBytesNoCopy(device::CFAllocatorRef allocator,
                                                         const uint8_t* bytes, CFIndex length,
                                                         device::CFAllocatorRef) {
    return CFDataCreate(allocator, bytes, length);
}

SIM_EXPORT CFIndex CFDataGetLength(device::CFDataRef data) {
    auto* block = As<CFData>(data, kTypeData);
    return block ? static_cast<CFIndex>(block->bytes.size()) : 0;
}

// The pointer points into the vector. A later CFDataSetLength or CFDataAppendBytes may reallocate
// it, so callers must fetch it again after changing the block.
SIM_EXPORT const uint8_t* CFDataGetBytePtr(device::CFDataRef data) {
    auto* block = As<CFData>(data, kTypeData);
    return block ? block->bytes.data() : nullptr;
}

// Growing fills the new tail with zero bytes, since resize value-initialises. Shrinking drops the
// tail.
SIM_EXPORT void CFDataSetLength(device::CFMutableDataRef data, CFIndex length) {
    if (auto* block = As<CFData>(data, kTypeData); block && length >= 0)
        block->bytes.resize(static_cast<size_t>(length));
}

SIM_EXPORT void CFDataAppendBytes(device::CFMutableDataRef data, const uint8_t* bytes,
                                  CFIndex length) {
    // A null pointer or a length of zero or less leaves the block unchanged.
    if (auto* block = As<CFData>(data, kTypeData); block && bytes && length > 0)
        block->bytes.insert(block->bytes.end(), bytes, bytes + length);
}

static_assert(std::is_same_v<decltype(&CFDataGetTypeID), device::CFTypeIDOfKindFn>);
static_assert(std::is_same_v<decltype(&CFDataCreate), device::CFDataCreateFn>);
static_assert(std::is_same_v<decltype(&CFDataCreateMutable), device::CFDataCreateMutableFn>);
static_assert(
    std::is_same_v<decltype(&CFDataCreateWithBytesNoCopy), device::CFDataCreateWithBytesNoCopyFn>);
static_assert(std::is_same_v<decltype(&CFDataGetLength), device::CFDataGetLengthFn>);
static_assert(std::is_same_v<decltype(&CFDataGetBytePtr), device::CFDataGetBytePtrFn>);
static_assert(std::is_same_v<decltype(&CFDataSetLength), device::CFDataSetLengthFn>);
static_assert(std::is_same_v<decltype(&CFDataAppendBytes), device::CFDataAppendBytesFn>);
