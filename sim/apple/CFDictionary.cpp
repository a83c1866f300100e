// Dictionaries: keys compared by value, each key and value holding one reference.
#include <type_traits>

#include "sim/apple/CFObject.h"

namespace sim {

// Each pair holds one reference to its key and one to its value, and both are released.
CFDictionary::~CFDictionary() {
    for (auto& [key, value] : items) {
        key->Release();
        value->Release();
    }
}

// A linear scan with Equal, so keys match by value: two distinct string objects with the same text
// find the same entry. The first match wins, and lookups cost time in proportion to the count.
std::vector<std::pair<CFObject*, CFObject*>>::iterator CFDictionary::Find(const CFObject* key) {
    for (auto it = items.begin(); it != items.end(); ++it)
        if (Equal(it->first, key))
            return it;
    return items.end();
}

// The const_cast is needed only because Find is not const; Find changes nothing. The dictionaries
// are equal when the sizes match and every key of this one maps to an Equal value in the other.
// Order is ignored, so {a: 1, b: 2} equals {b: 2, a: 1}.
bool CFDictionary::Equals(const CFObject& other) const {
    auto& dictionary = const_cast<CFDictionary&>(static_cast<const CFDictionary&>(other));
    if (items.size() != dictionary.items.size())
        return false;
    for (auto& [key, value] : items) {
        auto it = dictionary.Find(key);
        if (it == dictionary.items.end() || !Equal(value, it->second))
            return false;
    }
    return true;
}

} // namespace sim

using namespace sim;

namespace {
// Yields null for a null reference or any non-dictionary, which the entries below treat as an
// absent dictionary.
CFDictionary* DictionaryOf(device::CFDictionaryRef d) {
    return As<CFDictionary>(d, kTypeDictionary);
}
} // namespace

SIM_EXPORT CFTypeID CFDictionaryGetTypeID() {
    return kTypeDictionary;
}

// The capacity and both callback tables are ignored; the dictionary starts empty.
SIM_EXPORT device::CFMutableDictionaryRef CFDictionaryCreateMutable(device::CFAllocatorRef, CFIndex,
                                                                    const void*, const void*) {
    return new CFDictionary;
}

// The copy is shallow. Key and value objects are shared and retained once more, so a nested
// mutable array changed through the copy also changes in the source. A source that is not a
// dictionary yields null.
SIM_EXPORT device::CFMutableDictionaryRef
CFDictionaryCreateMutableCopy(device::CFAllocatorRef, CFIndex, device::CFDictionaryRef source) {
    CFDictionary* from = DictionaryOf(source);
    if (!from)
        return nullptr;
    auto* copy = new CFDictionary;
    for (auto& [key, value] : from->items)
        copy->items.emplace_back(Retained(key), Retained(value));
    return copy;
}

// The value comes back without a new reference. A missing key, a null key or a non-dictionary all
// yield null.
SIM_EXPORT const void* CFDictionaryGetValue(device::CFDictionaryRef dictionary, const void* key) {
    CFDictionary* d = DictionaryOf(dictionary);
    if (!d || !key)
        return nullptr;
    auto it = d->Find(Obj(key));
    return it == d->items.end() ? nullptr : it->second;
}

// The value is retained first. If the key exists, the old value is released and replaced, and the
// stored key object stays. Otherwise the passed key is retained and the pair goes at the end,
// keeping insertion order.
SIM_EXPORT void CFDictionarySetValue(device::CFMutableDictionaryRef dictionary, const void* key,
                                     const void* value) {
    CFDictionary* d = DictionaryOf(dictionary);
    if (!d || !key || !value)
        return;
    CFObject* newValue = Retained(Obj(value));
    if (auto it = d->Find(Obj(key)); it != d->items.end()) {
        it->second->Release();
        it->second = newValue;
        return;
    }
    d->items.emplace_back(Retained(Obj(key)), newValue);
}

SIM_EXPORT CFIndex CFDictionaryGetCount(device::CFDictionaryRef dictionary) {
    CFDictionary* d = DictionaryOf(dictionary);
    return d ? static_cast<CFIndex>(d->items.size()) : 0;
}

// Writes one entry per pair, in insertion order, into each array that is not null, with no
// retains. The caller must size both arrays from CFDictionaryGetCount, because nothing here bounds
// the writes.
SIM_EXPORT void CFDictionaryGetKeysAndValues(device::CFDictionaryRef dictionary, const void** keys,
                                             const void** values) {
    CFDictionary* d = DictionaryOf(dictionary);
    if (!d)
        return;
    for (size_t i = 0; i < d->items.size(); ++i) {
        if (keys)
            keys[i] = d->items[i].first;
        if (values)
            values[i] = d->items[i].second;
    }
}

// Both references of the pair are released, and erase keeps the order of the remaining pairs. A
// missing key changes nothing.
SIM_EXPORT void CFDictionaryRemoveValue(device::CFMutableDictionaryRef dictionary,
                                        const void* key) {
    CFDictionary* d = DictionaryOf(dictionary);
    if (!d || !key)
        return;
    if (auto it = d->Find(Obj(key)); it != d->items.end()) {
        it->first->Release();
        it->second->Release();
        d->items.erase(it);
    }
}

static_assert(std::is_same_v<decltype(&CFDictionaryGetTypeID), device::CFTypeIDOfKindFn>);
static_assert(
    std::is_same_v<decltype(&CFDictionaryCreateMutable), device::CFDictionaryCreateMutableFn>);
static_assert(std::is_same_v<decltype(&CFDictionaryCreateMutableCopy),
                             device::CFDictionaryCreateMutableCopyFn>);
static_assert(std::is_same_v<decltype(&CFDictionaryGetValue), device::CFDictionaryGetValueFn>);
static_assert(std::is_same_v<decltype(&CFDictionarySetValue), device::CFDictionarySetValueFn>);
static_assert(std::is_same_v<decltype(&CFDictionaryGetCount), device::CFDictionaryGetCountFn>);
static_assert(std::is_same_v<decltype(&CFDictionaryGetKeysAndValues),
                             device::CFDictionaryGetKeysAndValuesFn>);
static_assert(
    std::is_same_v<decltype(&CFDictionaryRemoveValue), device::CFDictionaryRemoveValueFn>);
