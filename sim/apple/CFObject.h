#pragma once
// The replacement CoreFoundation's object model, shared by the four replacement libraries (the
// device library derives its devices and connections from it). Every object starts with one
// reference; the last CFRelease deletes it. Immortal objects (the two booleans, constant strings,
// devices owned by the simulated world) ignore retain and release and are not counted.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "device/contract/AppleContract.h"

// SIM_EXPORT defines (or declares, in the same library) an entry the binding finds by name.
// SIM_IMPORT declares one that a sibling library defines (the device library's use of the
// replacement CoreFoundation's booleans and property-list calls).
#ifdef _WIN32
#define SIM_EXPORT extern "C" __declspec(dllexport)
#define SIM_IMPORT extern "C" __declspec(dllimport)
#else
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))
#define SIM_IMPORT SIM_EXPORT
#endif

namespace sim {

using device::CFIndex;
using device::CFTypeID;
using device::CFTypeRef;

enum : CFTypeID {
    kTypeDictionary = 18,
    kTypeArray = 19,
    kTypeData = 20,
    kTypeBoolean = 21,
    kTypeNumber = 22,
    kTypeString = 7,
    kTypeDevice = 100,
    kTypeServiceConnection = 101,
    kTypeFileConnection = 102,
    kTypeKeyValue = 103,
};

class CFObject {
public:
    CFObject(CFTypeID type, bool immortal = false);
    virtual ~CFObject();
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;

    virtual bool Equals(const CFObject& other) const { return this == &other; }

    CFTypeID type() const { return type_; }
    bool immortal() const { return immortal_; }
    void Retain();
    void Release();

private:
    std::atomic<long> references_{1};
    CFTypeID type_;
    bool immortal_;
};

struct CFString : CFObject {
    explicit CFString(std::string text, bool immortal = false);
    bool Equals(const CFObject& other) const override;
    std::string utf8;
    CFIndex units = 0; // UTF-16 code units
};

struct CFData : CFObject {
    explicit CFData(std::vector<uint8_t> bytes = {})
        : CFObject(kTypeData), bytes(std::move(bytes)) {}
    bool Equals(const CFObject& other) const override;
    std::vector<uint8_t> bytes;
};

struct CFNumber : CFObject {
    CFNumber(CFIndex kind, int64_t integer, double real)
        : CFObject(kTypeNumber), kind(kind), integer(integer), real(real) {}
    bool Equals(const CFObject& other) const override;
    CFIndex kind; // 3, 4 or 13
    int64_t integer;
    double real;
};

struct CFBoolean : CFObject {
    explicit CFBoolean(bool value) : CFObject(kTypeBoolean, true), value(value) {}
    bool value;
};

// Containers hold one reference to each element.
struct CFArray : CFObject {
    CFArray() : CFObject(kTypeArray) {}
    ~CFArray() override;
    bool Equals(const CFObject& other) const override;
    std::vector<CFObject*> items;
};

struct CFDictionary : CFObject {
    CFDictionary() : CFObject(kTypeDictionary) {}
    ~CFDictionary() override;
    bool Equals(const CFObject& other) const override;
    // Insertion order is kept, so rendered property lists are stable.
    std::vector<std::pair<CFObject*, CFObject*>> items;
    std::vector<std::pair<CFObject*, CFObject*>>::iterator Find(const CFObject* key);
};

inline CFObject* Obj(CFTypeRef ref) {
    return const_cast<CFObject*>(static_cast<const CFObject*>(ref));
}
template <class T> T* As(CFTypeRef ref, CFTypeID type) {
    CFObject* object = Obj(ref);
    return object && object->type() == type ? static_cast<T*>(object) : nullptr;
}

bool Equal(const CFObject* a, const CFObject* b);
CFObject* Retained(CFObject* object);

} // namespace sim

// Live objects that are not immortal: tests compare it before and after to find leaks.
SIM_EXPORT long VigilCFLiveObjects();
