#pragma once
// The calling contract of the four Apple device libraries, as this program uses them: the opaque
// handle types, the record that device notifications carry, the constants the callers pass, and
// one function-pointer type per entry that is ever called. The binding stores entries of these
// types; a replacement library checks its exports against them.
//
// It sits in a folder of its own, below the device layer, because two sides build against it: the
// device layer that calls Apple's libraries and the replacement libraries of the simulated world
// that implement them. Each includes only this contract, never the other side.
#include <cstddef>
#include <cstdint>

namespace device {

// CoreFoundation objects are opaque to the program: it only hands them back to the library.
using CFTypeRef = const void*;
using CFStringRef = const void*;
using CFDataRef = const void*;
using CFMutableDataRef = void*;
using CFNumberRef = const void*;
using CFBooleanRef = const void*;
using CFArrayRef = const void*;
using CFMutableArrayRef = void*;
using CFDictionaryRef = const void*;
using CFMutableDictionaryRef = void*;
using CFPropertyListRef = const void*;
using CFAllocatorRef = const void*;
using CFErrorRef = void*;
using CFTypeID = unsigned long;
using CFIndex = long;
using CFOptionFlags = unsigned long;
using Boolean = uint8_t;

// A device, a device-service connection, a file-service connection, a stat result being read.
using AMDeviceRef = void*;
using AMDeviceNotificationRef = void*;
using AMDServiceConnectionRef = void*;
using AFCConnectionRef = void*;
using AFCKeyValueRef = void*;
// A plain service's socket: a file descriptor here, ended with close.
using MdSocket = int;

// Every C string handed to CoreFoundation is UTF-8.
constexpr uint32_t kCFStringEncodingUTF8 = 0x08000100;
// Number types read and written.
constexpr CFIndex kCFNumberSInt32Type = 3;
constexpr CFIndex kCFNumberSInt64Type = 4;
constexpr CFIndex kCFNumberDoubleType = 13;
// Property-list formats and the option asking for mutable containers.
constexpr CFIndex kCFPropertyListXMLFormat = 100;
constexpr CFIndex kCFPropertyListBinaryFormat = 200;
constexpr CFOptionFlags kCFPropertyListMutableContainers = 1;

// What a notification carries: the device handle in the first word, the message in the second.
struct AMDeviceNotificationInfo {
    AMDeviceRef device;
    uintptr_t message;
};
constexpr uintptr_t kAMDeviceAttached = 1;
constexpr uintptr_t kAMDeviceDetached = 2;
using AMDeviceNotificationCallback = void (*)(AMDeviceNotificationInfo* info, void* cookie);

// Read mode of AFCFileRefOpen.
constexpr uint64_t kAFCFileModeRead = 1;

// CoreFoundation.
using CFRetainFn = CFTypeRef (*)(CFTypeRef);
using CFReleaseFn = void (*)(CFTypeRef);
using CFGetTypeIDFn = CFTypeID (*)(CFTypeRef);
using CFTypeIDOfKindFn = CFTypeID (*)();
using CFEqualFn = Boolean (*)(CFTypeRef, CFTypeRef);
using CFBooleanGetValueFn = Boolean (*)(CFBooleanRef);
using CFNumberCreateFn = CFNumberRef (*)(CFAllocatorRef, CFIndex type, const void* value);
using CFNumberGetValueFn = Boolean (*)(CFNumberRef, CFIndex type, void* value);
using CFStringCreateWithCStringFn = CFStringRef (*)(CFAllocatorRef, const char*, uint32_t encoding);
using CFStringMakeConstantStringFn = CFStringRef (*)(const char*);
using CFStringGetLengthFn = CFIndex (*)(CFStringRef);
using CFStringGetCStringFn = Boolean (*)(CFStringRef, char* buffer, CFIndex size,
                                         uint32_t encoding);
using CFArrayCreateMutableFn = CFMutableArrayRef (*)(CFAllocatorRef, CFIndex capacity,
                                                     const void* callBacks);
using CFArrayAppendValueFn = void (*)(CFMutableArrayRef, const void*);
using CFArrayRemoveValueAtIndexFn = void (*)(CFMutableArrayRef, CFIndex);
using CFArrayGetCountFn = CFIndex (*)(CFArrayRef);
using CFArrayGetValueAtIndexFn = const void* (*)(CFArrayRef, CFIndex);
using CFArraySetValueAtIndexFn = void (*)(CFMutableArrayRef, CFIndex, const void*);
using CFDictionaryCreateMutableFn = CFMutableDictionaryRef (*)(CFAllocatorRef, CFIndex capacity,
                                                               const void* keyCallBacks,
                                                               const void* valueCallBacks);
using CFDictionaryCreateMutableCopyFn = CFMutableDictionaryRef (*)(CFAllocatorRef, CFIndex,
                                                                   CFDictionaryRef);
using CFDictionaryGetValueFn = const void* (*)(CFDictionaryRef, const void* key);
using CFDictionarySetValueFn = void (*)(CFMutableDictionaryRef, const void* key, const void* value);
using CFDictionaryGetCountFn = CFIndex (*)(CFDictionaryRef);
using CFDictionaryGetKeysAndValuesFn = void (*)(CFDictionaryRef, const void** keys,
                                                const void** values);
using CFDictionaryRemoveValueFn = void (*)(CFMutableDictionaryRef, const void* key);
using CFPropertyListCreateFromXMLDataFn = CFPropertyListRef (*)(CFAllocatorRef, CFDataRef,
                                                                CFOptionFlags, CFStringRef* error);
using CFPropertyListCreateWithDataFn = CFPropertyListRef (*)(CFAllocatorRef, CFDataRef,
                                                             CFOptionFlags, CFIndex* format,
                                                             CFErrorRef* error);
using CFPropertyListCreateDataFn = CFDataRef (*)(CFAllocatorRef, CFPropertyListRef, CFIndex format,
                                                 CFOptionFlags, CFErrorRef* error);
using CFPropertyListCreateXMLDataFn = CFDataRef (*)(CFAllocatorRef, CFPropertyListRef);
using CFDataCreateFn = CFDataRef (*)(CFAllocatorRef, const uint8_t*, CFIndex);
using CFDataCreateMutableFn = CFMutableDataRef (*)(CFAllocatorRef, CFIndex capacity);
using CFDataCreateWithBytesNoCopyFn = CFDataRef (*)(CFAllocatorRef, const uint8_t*, CFIndex,
                                                    CFAllocatorRef deallocator);
using CFDataGetLengthFn = CFIndex (*)(CFDataRef);
using CFDataGetBytePtrFn = const uint8_t* (*)(CFDataRef);
using CFDataSetLengthFn = void (*)(CFMutableDataRef, CFIndex);
using CFDataAppendBytesFn = void (*)(CFMutableDataRef, const uint8_t*, CFIndex);

// Devices and services.
using AMDeviceNotificationSubscribeFn = int (*)(AMDeviceNotificationCallback, uint32_t, uint32_t,
                                                void* cookie, AMDeviceNotificationRef* out);
using AMDeviceCallFn = int (*)(AMDeviceRef);
using AMDeviceCopyValueFn = CFTypeRef (*)(AMDeviceRef, CFStringRef domain, CFStringRef key);
using AMDeviceCopyDeviceIdentifierFn = CFStringRef (*)(AMDeviceRef);
using AMDeviceStartServiceFn = int (*)(AMDeviceRef, CFStringRef name, MdSocket* socket,
                                       void* unused);
using AMDeviceSecureStartServiceFn = int (*)(AMDeviceRef, CFStringRef name, void* unused,
                                             AMDServiceConnectionRef* connection);
using AMDServiceConnectionGetSocketFn = MdSocket (*)(AMDServiceConnectionRef);
using AMDServiceConnectionGetSecureIOContextFn = void* (*)(AMDServiceConnectionRef);
using AMDServiceConnectionSendFn = long (*)(AMDServiceConnectionRef, const void*, size_t);
using AMDServiceConnectionReceiveFn = long (*)(AMDServiceConnectionRef, void*, size_t);
using AMDServiceConnectionInvalidateFn = void (*)(AMDServiceConnectionRef);

// File service.
using AFCConnectionOpenFn = int (*)(MdSocket, uint32_t unused, AFCConnectionRef* out);
using AFCConnectionSetSecureContextFn = int (*)(AFCConnectionRef, void* context);
using AFCConnectionCloseFn = int (*)(AFCConnectionRef);
using AFCFileInfoOpenFn = int (*)(AFCConnectionRef, const char* path, AFCKeyValueRef* out);
using AFCKeyValueReadFn = int (*)(AFCKeyValueRef, const char** key, const char** value);
using AFCKeyValueCloseFn = int (*)(AFCKeyValueRef);
using AFCFileRefOpenFn = int (*)(AFCConnectionRef, const char* path, uint64_t mode,
                                 uint64_t* reference);
using AFCFileRefReadFn = int (*)(AFCConnectionRef, uint64_t reference, void* buffer,
                                 uint64_t* length);
using AFCFileRefCloseFn = int (*)(AFCConnectionRef, uint64_t reference);

// Entries that are bound but never called keep no particular type.
using MdUnusedEntry = void*;

} // namespace device
