/*
 * Turns device values of any property-list type into bytes in a caller's buffer, using two shared
 * copy rules: a byte copy that adds a terminator only when there is room, and a UTF-8 string copy.
 * The string copy converts straight into the buffer when it surely fits; otherwise it converts
 * into a worst-case scratch buffer and reports the needed size. MdCopyValueText dispatches on the
 * value's type, and MdCopyValueString and MdGetDeviceId build on it and on the string rule.
 */
#include "device/ValueText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "device/CFHolder.h"
#include "device/Errors.h"
#include "platform/LastError.h"

namespace device {

namespace {

// Bytes of an XML rendering copied like data; the result is the XML length.
int CopyRendered(CFDataRef xml, char* buffer, int size) {
    // A failed XML rendering returns -1 and leaves the buffer untouched.
    if (!xml)
        return -1;
    MdEntryTable& cf = MdEntries();
    int length = static_cast<int>(cf.CFDataGetLength(xml));
    MdCopyBytes(cf.CFDataGetBytePtr(xml), length, buffer, size);
    return length;
}

// A short text copied with its terminator, at most size bytes; returns its length + 1.
int CopyShortText(const char* text, char* buffer, int size) {
    // Example: text "1" with size 1 copies only '1', with no terminator, and still returns 2.
    int length = static_cast<int>(strlen(text));
    if (buffer && size > 0)
        memcpy(buffer, text, static_cast<size_t>(std::min(length + 1, size)));
    return length + 1;
}

} // namespace

void MdCopyBytes(const uint8_t* bytes, int length, char* buffer, int size) {
    // A null buffer or a size of zero or less makes this a no-op, so callers can ask for a length
    // without a buffer.
    if (!buffer || size <= 0)
        return;
    memcpy(buffer, bytes, static_cast<size_t>(std::min(length, size)));
    if (length < size)
        buffer[length] = '\0';
}

int MdCopyStringText(CFStringRef text, char* buffer, int size) {
    MdEntryTable& cf = MdEntries();
    long units = cf.CFStringGetLength(text);
    // Each UTF-16 unit becomes at most three UTF-8 bytes, so 3 * units < size leaves room for the
    // terminator; for example, 10 units convert directly when size is 31 or more.
    if (buffer && 3 * units < size) {
        if (!cf.CFStringGetCString(text, buffer, size, kCFStringEncodingUTF8))
            return -1;
        return static_cast<int>(strlen(buffer));
    }
    // Otherwise the whole text is converted into a scratch buffer of worst-case size, so the full
    // length is known even when buffer is null or too small.
    std::vector<char> whole(static_cast<size_t>(3 * units + 1));
    if (!cf.CFStringGetCString(text, whole.data(), static_cast<CFIndex>(whole.size()),
                               kCFStringEncodingUTF8))
        return -1;
    int length = static_cast<int>(strlen(whole.data()));
    if (buffer && size > 0)
        memcpy(buffer, whole.data(), static_cast<size_t>(std::min(length + 1, size)));
    return length + 1;
}

int MdCopyValueText(AMDeviceRef device, const char* domain, const char* key, char* buffer,
                    int size) {
    MdEntryTable& cf = MdEntries();
    CFHolder domainText(MdCreateString(domain));
    CFHolder keyText(MdCreateString(key));
    CFHolder value(cf.AMDeviceCopyValue(device, domainText.get(), keyText.get()));
    if (!value) {
        platform::SetLastError(kMdErrorNoValue);
        return -1;
    }
    CFTypeID type = cf.CFGetTypeID(value.get());
    if (type == cf.CFStringGetTypeID())
        return MdCopyStringText(value.get(), buffer, size);
    if (type == cf.CFDataGetTypeID()) {
        int length = static_cast<int>(cf.CFDataGetLength(value.get()));
        MdCopyBytes(cf.CFDataGetBytePtr(value.get()), length, buffer, size);
        return length + 1;
    }
    if (type == cf.CFDictionaryGetTypeID()) {
        CFHolder xml(cf.CFPropertyListCreateXMLData(nullptr, value.get()));
        return CopyRendered(xml.get(), buffer, size);
    }
    if (type == cf.CFArrayGetTypeID()) {
        CFHolder xml(cf.CFPropertyListCreateData(nullptr, value.get(), kCFPropertyListXMLFormat, 0,
                                                 nullptr));
        return CopyRendered(xml.get(), buffer, size);
    }
    if (type == cf.CFNumberGetTypeID()) {
        double number = 0;
        cf.CFNumberGetValue(value.get(), kCFNumberDoubleType, &number);
        char text[400];
        // 400 bytes covers the widest %f rendering of a double, which prints every integer digit
        // (about 309 for the largest value).
        snprintf(text, sizeof text, "%f", number);
        return CopyShortText(text, buffer, size);
    }
    if (type == cf.CFBooleanGetTypeID())
        return CopyShortText(value.get() == cf.kCFBooleanTrue ? "1" : "0", buffer, size);
    return -1;
}

int MdCopyValueString(AMDeviceRef device, const char* domain, const char* key, char* buffer,
                      int size) {
    // Passing size - 1 keeps the last byte free; it is then set to the terminator, whatever the
    // read copied.
    int result = MdCopyValueText(device, domain, key, buffer, size - 1);
    if (result != -1)
        buffer[size - 1] = '\0'; // a failed read leaves the buffer as it was
    return result;
}

int MdGetDeviceId(AMDeviceRef device, char* buffer, int size) {
    CFHolder id(MdEntries().AMDeviceCopyDeviceIdentifier(device));
    if (!id) {
        platform::SetLastError(kMdErrorNoValue);
        return -1;
    }
    return MdCopyStringText(id.get(), buffer, size);
}

} // namespace device
