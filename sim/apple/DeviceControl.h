#pragma once
// Steering the simulated devices while a program runs.
//
// Control socket: when the first notification subscription starts the library's notification
// thread, it listens on a local endpoint at VIGIL_DEVICE_CONTROL (default: the scenario file's
// path + ".ctl"): a Unix stream socket at that path on POSIX systems; on Windows a loopback TCP
// port, which the file at that path names as "127.0.0.1:PORT". A client connects, writes one
// command line and reads one reply line, "ok" or "error <reason>"; the command has taken effect
// when the reply arrives (notifications it causes follow on the notification thread). Commands,
// NAME being a device's "handle" in the scenario:
//     plug NAME      the device arrives (attached notification)
//     unplug NAME    the device is removed (detached notification; its session ends)
//     lock NAME      the screen is locked: pairing is refused with 0xE800001A and
//                    "PasswordProtected" reads true
//     unlock NAME    the screen is unlocked
// The same commands can be given in-process with VigilSimControl (tests that loaded the library
// find it by name in the library's handle).
#include <cstddef>

#ifdef _WIN32
#define SIM_CONTROL_EXPORT extern "C" __declspec(dllexport)
#else
#define SIM_CONTROL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// 0 when the command was applied, -1 when it is unknown or names no device.
SIM_CONTROL_EXPORT int VigilSimControl(const char* command);
// Replaces (or adds) a file that a device exposes through one of its services: for tests and the
// fuzzer, which feed the same path new bytes. 0, or -1 when the device or service is unknown.
SIM_CONTROL_EXPORT int VigilSimPutFile(const char* handle, const char* service, const char* path,
                                       const void* bytes, size_t length);
// The handle the notifications deliver for the device of that name, or null.
SIM_CONTROL_EXPORT void* VigilSimDeviceHandle(const char* name);
