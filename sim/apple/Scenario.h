#pragma once
// The simulated devices, read from the JSON file named by VIGIL_DEVICE_SCENARIO when the device
// library is first used. A missing or unreadable file means no device. The format:
//
// {"devices": [{
//    "handle": "iphone",        name for the control commands and the timeline (required)
//    "udid": "0123abcd...",     what AMDeviceCopyDeviceIdentifier gives (absent: null)
//    "attached": true,          present when the first subscription is made (default true)
//    "paired": true,            already paired with this computer (default true)
//    "pairable": true,          the user accepts pairing when asked (default true)
//    "locked": false,           screen locked (default false)
//    "values": {"": {...}, "com.apple.disk_usage": {...}},   values by domain, "" = no domain
//    "services": {"com.apple.afc2": {}, "<name>": {"files": {"<path>": FILE, ...}}},
//    "timeline": [{"at": 250, "event": "unplug"}, ...]        ms after the first subscription;
//                                                              events as the control commands
// }]}
//
// A value is a JSON string, boolean, integer (a 64-bit number), real (a double), array or object
// (a dictionary), or one of the tagged forms {"$int32": 5}, {"$data": "bytes as text"},
// {"$hex": "00ff"}. "PasswordProtected" with no domain follows the lock state unless given.
//
// A FILE is {"text": "..."}, {"hex": "..."}, {"plist": VALUE, "format": "xml" | "binary"},
// {"dir": true} or {"link": "target"}, with optional "size" (the size the device reports,
// default the content's), "mtime" and "birthtime" (seconds since 1970). Every folder above a
// file exists as a directory.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <json/json.h>

namespace sim {

struct SimFile {
    enum class Kind { Regular, Directory, Link } kind = Kind::Regular;
    std::vector<uint8_t> bytes;
    int64_t reportedSize = -1; // -1: the content's size
    int64_t modified = 0;
    int64_t created = 0;
};

struct SimService {
    std::map<std::string, SimFile> files; // by absolute device path
};

struct SimEvent {
    int64_t atMs = 0;
    std::string command; // "plug", "unplug", "lock" or "unlock"
};

struct SimDeviceConfig {
    std::string handle;
    std::string udid;
    bool hasUdid = false;
    bool attached = true;
    bool paired = true;
    bool pairable = true;
    bool locked = false;
    Json::Value values{Json::objectValue};
    std::map<std::string, SimService> services;
    std::vector<SimEvent> timeline;
};

// The devices of the scenario file, or none.
std::vector<SimDeviceConfig> LoadScenario();

} // namespace sim
