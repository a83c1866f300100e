#include "sim/apple/CFObject.h"

#include <type_traits>

namespace sim {

namespace {
std::atomic<long> gLiveObjects{0}; // atomic: objects are made and freed on any thread
} // namespace

CFObject::CFObject(CFTypeID type, bool immortal) : type_(type), immortal_(immortal) {
    if (!immortal_)
        ++gLiveObjects;
}

CFObject::~CFObject() {
    if (!immortal_)
        --gLiveObjects;
}

void CFObject::Retain() {
    if (!immortal_)
        references_.fetch_add(1, std::memory_order_relaxed);
}

void CFObject::Release() {
    // The thread that drops the last reference is the only one left holding it: safe to delete.
    if (!immortal_ && references_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

bool Equal(const CFObject* a, const CFObject* b) {
    if (a == b)
        return true;
    if (!a || !b || a->type() != b->type())
        return false;
    return a->Equals(*b);
}

CFObject* Retained(CFObject* object) {
    if (object)
        object->Retain();
    return object;
}

} // namespace sim

using namespace sim;

SIM_EXPORT long VigilCFLiveObjects() {
    return gLiveObjects.load();
}

SIM_EXPORT CFTypeRef CFRetain(CFTypeRef object) {
    return Retained(Obj(object));
}

SIM_EXPORT void CFRelease(CFTypeRef object) {
    if (object)
        Obj(object)->Release();
}

SIM_EXPORT CFTypeID CFGetTypeID(CFTypeRef object) {
    return object ? Obj(object)->type() : 0;
}

SIM_EXPORT device::Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
    return Equal(Obj(a), Obj(b)) ? 1 : 0;
}

// Opaque blocks the callers pass back by address; their content is never read here.
SIM_EXPORT const uint64_t kCFTypeDictionaryKeyCallBacks[6] = {};
SIM_EXPORT const uint64_t kCFTypeDictionaryValueCallBacks[5] = {};
SIM_EXPORT const uint64_t kCFTypeArrayCallBacks[5] = {};
SIM_EXPORT const device::CFAllocatorRef kCFAllocatorNull = nullptr;

static_assert(std::is_same_v<decltype(&CFRetain), device::CFRetainFn>);
static_assert(std::is_same_v<decltype(&CFRelease), device::CFReleaseFn>);
static_assert(std::is_same_v<decltype(&CFGetTypeID), device::CFGetTypeIDFn>);
static_assert(std::is_same_v<decltype(&CFEqual), device::CFEqualFn>);
