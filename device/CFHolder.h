#pragma once
// Owns one CoreFoundation object returned by a Copy or Create call and releases it when the
// scope ends, so no path can leak it.
#include "device/EntryTable.h"

namespace device {

class CFHolder {
public:
    explicit CFHolder(CFTypeRef object = nullptr) : object_(object) {}
    ~CFHolder() {
        if (object_)
            MdEntries().CFRelease(object_);
    }
    CFHolder(const CFHolder&) = delete;
    CFHolder& operator=(const CFHolder&) = delete;

    CFTypeRef get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    CFTypeRef object_ = nullptr;
};

// A CoreFoundation string of a UTF-8 text; an absent text stays absent.
inline CFTypeRef MdCreateString(const char* text) {
    return text ? MdEntries().CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8)
                : nullptr;
}

} // namespace device
