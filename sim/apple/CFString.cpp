// Strings: UTF-8 inside, measured in UTF-16 code units as the callers expect.
#include <cstring>
#include <map>
#include <mutex>
#include <type_traits>

#include "sim/apple/CFObject.h"

namespace sim {

namespace {

// UTF-16 units of a UTF-8 text, or -1 when it is not valid UTF-8.
CFIndex Utf16Units(const std::string& text) {
    // The high bits of each lead byte give the number of continuation bytes. A four-byte sequence
    // counts as two UTF-16 units, a surrogate pair; shorter sequences count as one. For example,
    // "aé😀" is 1 + 2 + 4 bytes and gives 1 + 1 + 2 = 4 units.
    CFIndex units = 0;
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = lead < 0x80         ? 0
                       : (lead >> 5) == 6  ? 1
                       : (lead >> 4) == 14 ? 2
                       : (lead >> 3) == 30 ? 3
                                           : 4;
        // An extra of 4 means the lead is a continuation byte or 0xF8 and above. The second test
        // catches a sequence cut off at the end: a lone "\xC3" has i + 1 = 1, which is not below
        // the size 1.
        if (extra == 4 || i + extra >= text.size())
            return -1;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return -1;
        units += extra == 3 ? 2 : 1;
        i += extra + 1;
    }
    return units;
}

} // namespace

// Units are counted once, at construction. A value of −1 marks invalid UTF-8, which the creators
// check before handing the string out.
CFString::CFString(std::string text, bool immortal)
    : CFObject(kTypeString, immortal), utf8(std::move(text)) {
    units = Utf16Units(utf8);
}

// Compares raw UTF-8 bytes, so strings are equal only when their encodings match byte for byte.
bool CFString::Equals(const CFObject& other) const {
    return utf8 == static_cast<const CFString&>(other).utf8;
}

} // namespace sim

using namespace sim;

SIM_EXPORT CFTypeID CFStringGetTypeID() {
    return kTypeString;
}

SIM_EXPORT device::CFStringRef CFStringCreateWithCString(device::CFAllocatorRef, const char* text,
                                                         uint32_t /*encoding*/) {
    if (!text)
        return nullptr;
    // The text is copied up to its first zero byte.
    auto* string = new CFString(text);
    if (string->units < 0) { // not UTF-8: refused, as a real conversion would be
        string->Release();
        return nullptr;
    }
    return string;
}

// Invalid UTF-8 is not refused here. Such a string keeps units at −1, and CFStringGetLength
// reports −1 for it.
SIM_EXPORT device::CFStringRef __CFStringMakeConstantString(const char* text) {
    // Constant strings live for the process, one per text.
    static std::mutex lock; // guards the table against concurrent first uses
    // The table is never freed, and each string in it is immortal, so CFRelease on a constant
    // string does nothing. The same text always returns the same object.
    static auto* table = new std::map<std::string, CFString*>;
    std::lock_guard<std::mutex> guard(lock);
    // operator[] inserts a null slot for text not seen before, and the next lines fill it.
    auto& slot = (*table)[text];
    if (!slot)
        slot = new CFString(text, true);
    return slot;
}

// Returns UTF-16 units, not bytes: "é" gives 1 although it takes two bytes.
SIM_EXPORT CFIndex CFStringGetLength(device::CFStringRef text) {
    auto* string = As<CFString>(text, kTypeString);
    return string ? string->units : 0;
}

// The buffer needs every UTF-8 byte plus the terminator, so "é" needs a size of at least 3. A
// smaller buffer gets nothing written and the call returns 0. The encoding argument is ignored,
// and the UTF-8 bytes are copied as they are.
SIM_EXPORT device::Boolean CFStringGetCString(device::CFStringRef text, char* buffer, CFIndex size,
                                              uint32_t /*encoding*/) {
    auto* string = As<CFString>(text, kTypeString);
    if (!string || !buffer || size <= 0 || string->utf8.size() + 1 > static_cast<size_t>(size))
        return 0;
    memcpy(buffer, string->utf8.c_str(), string->utf8.size() + 1);
    return 1;
}

static_assert(std::is_same_v<decltype(&CFStringGetTypeID), device::CFTypeIDOfKindFn>);
static_assert(
    std::is_same_v<decltype(&CFStringCreateWithCString), device::CFStringCreateWithCStringFn>);
static_assert(
    std::is_same_v<decltype(&__CFStringMakeConstantString), device::CFStringMakeConstantStringFn>);
static_assert(std::is_same_v<decltype(&CFStringGetLength), device::CFStringGetLengthFn>);
static_assert(std::is_same_v<decltype(&CFStringGetCString), device::CFStringGetCStringFn>);
