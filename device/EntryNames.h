#pragma once
// Every entry the binding resolves, library by library, in the order it resolves them:
// X(name, slot type, kind). Kind Function and Address keep the exported symbol's address; Value
// keeps the object that an exported pointer variable points to.
#include "device/contract/AppleContract.h"

#define MD_AIR_TRAFFIC_HOST_ENTRIES(X)                                                             \
    X(ATHostConnectionCreateWithLibrary, MdUnusedEntry, Function)                                  \
    X(ATHostConnectionReadMessage, MdUnusedEntry, Function)                                        \
    X(ATHostConnectionSendMessage, MdUnusedEntry, Function)                                        \
    X(ATHostConnectionSendPowerAssertion, MdUnusedEntry, Function)                                 \
    X(ATHostConnectionSendHostInfo, MdUnusedEntry, Function)                                       \
    X(ATHostConnectionSendSyncRequest, MdUnusedEntry, Function)                                    \
    X(ATHostConnectionSendMetadataSyncFinished, MdUnusedEntry, Function)                           \
    X(ATHostConnectionSendFileProgress, MdUnusedEntry, Function)                                   \
    X(ATHostConnectionSendAssetCompleted, MdUnusedEntry, Function)                                 \
    X(ATHostConnectionSendFileError, MdUnusedEntry, Function)                                      \
    X(ATHostConnectionGetGrappaSessionId, MdUnusedEntry, Function)                                 \
    X(ATHostConnectionGetCurrentSessionNumber, MdUnusedEntry, Function)                            \
    X(ATHostConnectionDestroy, MdUnusedEntry, Function)                                            \
    X(ATHostConnectionRetain, MdUnusedEntry, Function)                                             \
    X(ATHostConnectionRelease, MdUnusedEntry, Function)                                            \
    X(ATCFMessageCreate, MdUnusedEntry, Function)                                                  \
    X(ATCFMessageGetName, MdUnusedEntry, Function)                                                 \
    X(ATCFMessageGetParam, MdUnusedEntry, Function)                                                \
    X(ATCFMessageGetSessionNumber, MdUnusedEntry, Function)                                        \
    X(ATProcessLinkCopyMessageFromChild, MdUnusedEntry, Function)                                  \
    X(ATProcessLinkRetain, MdUnusedEntry, Function)                                                \
    X(ATProcessLinkRelease, MdUnusedEntry, Function)

#define MD_MOBILE_DEVICE_ENTRIES(X) X(AMDeviceCreateFromProperties, MdUnusedEntry, Function)

#define MD_ITUNES_MOBILE_DEVICE_ENTRIES(X)                                                         \
    X(USBMuxConnectByPort, MdUnusedEntry, Function)                                                \
    X(AMDeviceNotificationSubscribe, AMDeviceNotificationSubscribeFn, Function)                    \
    X(AMDeviceIsPaired, AMDeviceCallFn, Function)                                                  \
    X(AMDeviceValidatePairing, AMDeviceCallFn, Function)                                           \
    X(AMDevicePair, AMDeviceCallFn, Function)                                                      \
    X(AMDeviceConnect, AMDeviceCallFn, Function)                                                   \
    X(AMDeviceDisconnect, AMDeviceCallFn, Function)                                                \
    X(AMDeviceStartSession, AMDeviceCallFn, Function)                                              \
    X(AMDeviceStopSession, AMDeviceCallFn, Function)                                               \
    X(AMDeviceActivate, MdUnusedEntry, Function)                                                   \
    X(AMDeviceDeactivate, MdUnusedEntry, Function)                                                 \
    X(AMDeviceGetConnectionID, MdUnusedEntry, Function)                                            \
    X(AMDeviceGetInterfaceType, MdUnusedEntry, Function)                                           \
    X(AMDeviceSetValue, MdUnusedEntry, Function)                                                   \
    X(AMDeviceCopyValue, AMDeviceCopyValueFn, Function)                                            \
    X(AMDeviceCopyDeviceIdentifier, AMDeviceCopyDeviceIdentifierFn, Function)                      \
    X(AMDeviceGetWirelessBuddyFlags, MdUnusedEntry, Function)                                      \
    X(AMDeviceSetWirelessBuddyFlags, MdUnusedEntry, Function)                                      \
    X(AMDevicePowerAssertionCreate, MdUnusedEntry, Function)                                       \
    X(AMDeviceStartService, AMDeviceStartServiceFn, Function)                                      \
    X(AMDeviceStartHouseArrestService, MdUnusedEntry, Function)                                    \
    X(AMDServiceConnectionGetSocket, AMDServiceConnectionGetSocketFn, Function)                    \
    X(AMDServiceConnectionGetSecureIOContext, AMDServiceConnectionGetSecureIOContextFn, Function)  \
    X(AMDeviceSecureStartService, AMDeviceSecureStartServiceFn, Function)                          \
    X(AMDeviceLookupApplications, MdUnusedEntry, Function)                                         \
    X(AMDeviceInstallApplication, MdUnusedEntry, Function)                                         \
    X(AMDeviceSecureInstallApplication, MdUnusedEntry, Function)                                   \
    X(AMDeviceUninstallApplication, MdUnusedEntry, Function)                                       \
    X(AMDeviceSecureUninstallApplication, MdUnusedEntry, Function)                                 \
    X(AMDeviceSecureArchiveApplication, MdUnusedEntry, Function)                                   \
    X(AMDeviceInstallProvisioningProfile, MdUnusedEntry, Function)                                 \
    X(AMDSecurePostNotification, MdUnusedEntry, Function)                                          \
    X(AMDSecureObserveNotification, MdUnusedEntry, Function)                                       \
    X(AMDServiceConnectionCreate, MdUnusedEntry, Function)                                         \
    X(AMDServiceConnectionInvalidate, AMDServiceConnectionInvalidateFn, Function)                  \
    X(AMDServiceConnectionSend, AMDServiceConnectionSendFn, Function)                              \
    X(AMDServiceConnectionReceive, AMDServiceConnectionReceiveFn, Function)                        \
    X(AMDServiceConnectionSendMessage, MdUnusedEntry, Function)                                    \
    X(AMDServiceConnectionReceiveMessage, MdUnusedEntry, Function)                                 \
    X(AFCConnectionOpen, AFCConnectionOpenFn, Function)                                            \
    X(AFCConnectionClose, AFCConnectionCloseFn, Function)                                          \
    X(AFCConnectionSetSecureContext, AFCConnectionSetSecureContextFn, Function)                    \
    X(AFCDirectoryCreate, MdUnusedEntry, Function)                                                 \
    X(AFCFileRefOpen, AFCFileRefOpenFn, Function)                                                  \
    X(AFCFileRefClose, AFCFileRefCloseFn, Function)                                                \
    X(AFCFileRefRead, AFCFileRefReadFn, Function)                                                  \
    X(AFCFileRefWrite, MdUnusedEntry, Function)                                                    \
    X(AFCFileRefLock, MdUnusedEntry, Function)                                                     \
    X(AFCFileRefUnlock, MdUnusedEntry, Function)                                                   \
    X(AFCFileRefSeek, MdUnusedEntry, Function)                                                     \
    X(AFCFileRefTell, MdUnusedEntry, Function)                                                     \
    X(AFCFileRefSetFileSize, MdUnusedEntry, Function)                                              \
    X(AFCFileInfoOpen, AFCFileInfoOpenFn, Function)                                                \
    X(AFCDirectoryOpen, MdUnusedEntry, Function)                                                   \
    X(AFCDirectoryRead, MdUnusedEntry, Function)                                                   \
    X(AFCDirectoryClose, MdUnusedEntry, Function)                                                  \
    X(AFCRemovePath, MdUnusedEntry, Function)                                                      \
    X(AFCRenamePath, MdUnusedEntry, Function)                                                      \
    X(AFCLinkPath, MdUnusedEntry, Function)                                                        \
    X(AFCDeviceInfoOpen, MdUnusedEntry, Function)                                                  \
    X(AFCIteratorCreate, MdUnusedEntry, Function)                                                  \
    X(AFCKeyValueRead, AFCKeyValueReadFn, Function)                                                \
    X(AFCKeyValueClose, AFCKeyValueCloseFn, Function)                                              \
    X(AFCFileDescriptorCreateReadOperation, MdUnusedEntry, Function)                               \
    X(AFCFileDescriptorCreateWriteOperation, MdUnusedEntry, Function)                              \
    X(AFCFileDescriptorCreateGetPositionOperation, MdUnusedEntry, Function)                        \
    X(AFCFileDescriptorCreateSetPositionOperation, MdUnusedEntry, Function)                        \
    X(AFCFileDescriptorCreateSetSizeOperation, MdUnusedEntry, Function)                            \
    X(AFCFileDescriptorCreateLockOperation, MdUnusedEntry, Function)                               \
    X(AFCFileDescriptorCreateUnlockOperation, MdUnusedEntry, Function)                             \
    X(AFCFileDescriptorCreateCloseOperation, MdUnusedEntry, Function)                              \
    X(AFCOperationCreateOpenFile, MdUnusedEntry, Function)                                         \
    X(AFCOperationCreateMakeDirectory, MdUnusedEntry, Function)                                    \
    X(AFCOperationCreateReadDirectory, MdUnusedEntry, Function)                                    \
    X(AFCOperationCreateRemovePath, MdUnusedEntry, Function)                                       \
    X(AFCOperationCreateRenamePath, MdUnusedEntry, Function)                                       \
    X(AFCOperationCreateLinkPath, MdUnusedEntry, Function)                                         \
    X(AFCOperationCreateGetFileInfo, MdUnusedEntry, Function)                                      \
    X(AFCOperationCreateSetModTime, MdUnusedEntry, Function)                                       \
    X(AFCConnectionProcessOperation, MdUnusedEntry, Function)                                      \
    X(AFCConnectionProcessOperations, MdUnusedEntry, Function)                                     \
    X(AFCConnectionSubmitOperation, MdUnusedEntry, Function)                                       \
    X(__AFCConnectionSendOperation, MdUnusedEntry, Function)                                       \
    X(__AFCConnectionReceiveOperation, MdUnusedEntry, Function)                                    \
    X(AFCOperationGetResultStatus, MdUnusedEntry, Function)                                        \
    X(AFCOperationGetResultObject, MdUnusedEntry, Function)                                        \
    X(MISProfileCreateWithData, MdUnusedEntry, Function)

#define MD_CORE_FOUNDATION_ENTRIES(X)                                                              \
    X(kCFBooleanTrue, CFBooleanRef, Value)                                                         \
    X(kCFBooleanFalse, CFBooleanRef, Value)                                                        \
    X(kCFTypeDictionaryKeyCallBacks, const void*, Address)                                         \
    X(kCFTypeDictionaryValueCallBacks, const void*, Address)                                       \
    X(kCFTypeArrayCallBacks, const void*, Address)                                                 \
    X(kCFAllocatorNull, const void*, Address)                                                      \
    X(CFRetain, CFRetainFn, Function)                                                              \
    X(CFRelease, CFReleaseFn, Function)                                                            \
    X(CFGetTypeID, CFGetTypeIDFn, Function)                                                        \
    X(CFEqual, CFEqualFn, Function)                                                                \
    X(CFBooleanGetTypeID, CFTypeIDOfKindFn, Function)                                              \
    X(CFBooleanGetValue, CFBooleanGetValueFn, Function)                                            \
    X(CFNumberCreate, CFNumberCreateFn, Function)                                                  \
    X(CFNumberGetTypeID, CFTypeIDOfKindFn, Function)                                               \
    X(CFNumberGetValue, CFNumberGetValueFn, Function)                                              \
    X(CFStringCreateWithCString, CFStringCreateWithCStringFn, Function)                            \
    X(__CFStringMakeConstantString, CFStringMakeConstantStringFn, Function)                        \
    X(CFStringGetTypeID, CFTypeIDOfKindFn, Function)                                               \
    X(CFStringGetLength, CFStringGetLengthFn, Function)                                            \
    X(CFStringGetCString, CFStringGetCStringFn, Function)                                          \
    X(CFArrayCreateMutable, CFArrayCreateMutableFn, Function)                                      \
    X(CFArrayGetTypeID, CFTypeIDOfKindFn, Function)                                                \
    X(CFArrayAppendValue, CFArrayAppendValueFn, Function)                                          \
    X(CFArrayRemoveValueAtIndex, CFArrayRemoveValueAtIndexFn, Function)                            \
    X(CFArrayGetCount, CFArrayGetCountFn, Function)                                                \
    X(CFArrayGetValueAtIndex, CFArrayGetValueAtIndexFn, Function)                                  \
    X(CFArraySetValueAtIndex, CFArraySetValueAtIndexFn, Function)                                  \
    X(CFDictionaryCreateMutable, CFDictionaryCreateMutableFn, Function)                            \
    X(CFDictionaryCreateMutableCopy, CFDictionaryCreateMutableCopyFn, Function)                    \
    X(CFPropertyListCreateFromXMLData, CFPropertyListCreateFromXMLDataFn, Function)                \
    X(CFPropertyListCreateWithData, CFPropertyListCreateWithDataFn, Function)                      \
    X(CFPropertyListCreateData, CFPropertyListCreateDataFn, Function)                              \
    X(CFDictionaryGetTypeID, CFTypeIDOfKindFn, Function)                                           \
    X(CFDictionaryGetValue, CFDictionaryGetValueFn, Function)                                      \
    X(CFDictionarySetValue, CFDictionarySetValueFn, Function)                                      \
    X(CFDictionaryGetCount, CFDictionaryGetCountFn, Function)                                      \
    X(CFDictionaryGetKeysAndValues, CFDictionaryGetKeysAndValuesFn, Function)                      \
    X(CFDictionaryRemoveValue, CFDictionaryRemoveValueFn, Function)                                \
    X(CFDataCreate, CFDataCreateFn, Function)                                                      \
    X(CFDataCreateMutable, CFDataCreateMutableFn, Function)                                        \
    X(CFDataCreateWithBytesNoCopy, CFDataCreateWithBytesNoCopyFn, Function)                        \
    X(CFPropertyListCreateXMLData, CFPropertyListCreateXMLDataFn, Function)                        \
    X(CFDataGetTypeID, CFTypeIDOfKindFn, Function)                                                 \
    X(CFDataGetLength, CFDataGetLengthFn, Function)                                                \
    X(CFDataGetBytePtr, CFDataGetBytePtrFn, Function)                                              \
    X(CFDataSetLength, CFDataSetLengthFn, Function)                                                \
    X(CFDataAppendBytes, CFDataAppendBytesFn, Function)                                            \
    X(CFAbsoluteTimeGetCurrent, MdUnusedEntry, Function)                                           \
    X(CFDateCreate, MdUnusedEntry, Function)                                                       \
    X(CFURLCreateWithFileSystemPath, MdUnusedEntry, Function)
