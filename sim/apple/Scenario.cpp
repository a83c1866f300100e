/*
 * Reads the scenario file named by VIGIL_DEVICE_SCENARIO into one SimDeviceConfig for each device
 * entry that has a string "handle". ReadDevice reads flags, values, services and timeline,
 * ReadFile turns each file entry into bytes and metadata, and PlistBytes encodes "plist" content
 * through CFPropertyListCreateData. A missing, unreadable or malformed part gives fewer or no
 * devices rather than an error.
 */
#include "sim/apple/Scenario.h"

#include <filesystem>
#include <fstream>

#include "platform/Environment.h"
#include "platform/JsonRead.h"
#include "platform/Text.h"
#include "sim/apple/JsonValue.h"

SIM_IMPORT device::CFDataRef CFPropertyListCreateData(device::CFAllocatorRef,
                                                      device::CFPropertyListRef, device::CFIndex,
                                                      device::CFOptionFlags, device::CFErrorRef*);

namespace sim {

namespace {

// Builds the object, serialises it as binary when format is "binary" and as XML for any other
// text, and releases both objects. The result is empty for a null value or a failed serialisation.
std::vector<uint8_t> PlistBytes(const Json::Value& value, const std::string& format) {
    CFObject* object = ValueFromJson(value);
    if (!object)
        return {};
    auto* data = static_cast<CFData*>(Obj(CFPropertyListCreateData(
        nullptr, object,
        format == "binary" ? device::kCFPropertyListBinaryFormat : device::kCFPropertyListXMLFormat,
        0, nullptr)));
    object->Release();
    if (!data)
        return {};
    std::vector<uint8_t> bytes = data->bytes;
    data->Release();
    return bytes;
}

// Every member is read through the type-checked getters: a member of another type than expected
// reads as absent, so a hand-edited scenario never throws inside the device library.
SimFile ReadFile(const Json::Value& config) {
    using namespace platform;
    SimFile file;
    const Json::Value& link = JsonMember(config, "link");
    const Json::Value& text = JsonMember(config, "text");
    const Json::Value& hex = JsonMember(config, "hex");
    const Json::Value& plist = JsonMember(config, "plist");
    // Only the first of "dir", "link", "text", "hex" and "plist" that is present counts. An entry
    // with none of them is an empty regular file.
    if (JsonBool(config, "dir", false)) {
        file.kind = SimFile::Kind::Directory;
    } else if (link.isString()) {
        file.kind = SimFile::Kind::Link;
        std::string target = link.asString();
        file.bytes.assign(target.begin(), target.end());
    } else if (text.isString()) {
        std::string bytes = text.asString();
        file.bytes.assign(bytes.begin(), bytes.end());
    } else if (hex.isString()) {
        file.bytes = BytesFromHex(hex.asString());
    } else if (!plist.isNull()) {
        file.bytes = PlistBytes(plist, JsonText(config, "format", "xml"));
    }
    // The default of -1 makes AFCFileInfoOpen report the content's size.
    file.reportedSize = JsonInt64(config, "size", -1);
    file.modified = JsonInt64(config, "mtime", 0);
    file.created = JsonInt64(config, "birthtime", 0);
    return file;
}

SimDeviceConfig ReadDevice(const Json::Value& config) {
    using namespace platform;
    SimDeviceConfig device;
    device.handle = JsonText(config, "handle");
    // Whether the identifier exists is tracked apart from its text, which stays "" when the udid
    // is absent.
    device.hasUdid = JsonMember(config, "udid").isString();
    device.udid = JsonText(config, "udid");
    device.paired = JsonBool(config, "paired", true);
    device.pairable = JsonBool(config, "pairable", true);
    device.locked = JsonBool(config, "locked", false);
    if (JsonMember(config, "values").isObject())
        device.values = config["values"];
    const Json::Value& services = JsonMember(config, "services");
    for (const auto& name : JsonMemberNames(services)) {
        // Each named service gets an entry even without "files", so {"com.apple.afc2": {}} is a
        // service that can be started and holds no files.
        SimService& service = device.services[name];
        const Json::Value& files = JsonMember(services[name], "files");
        for (const auto& path : JsonMemberNames(files))
            service.files[path] = ReadFile(files[path]);
    }
    const Json::Value& timeline = JsonMember(config, "timeline");
    if (timeline.isArray())
        for (const auto& event : timeline)
            device.timeline.push_back({JsonInt64(event, "at", 0), JsonText(event, "event")});
    // A device whose timeline plugs it in is away at the start unless the scenario says otherwise.
    bool arrivesLater = false;
    for (const SimEvent& event : device.timeline)
        arrivesLater = arrivesLater || event.command == "plug";
    // An explicit "attached" always wins. Otherwise, a timeline containing "plug" anywhere starts
    // the device detached; for example, a plug at 250 ms leaves it away until then.
    device.attached = JsonBool(config, "attached", !arrivesLater);
    return device;
}

} // namespace

std::vector<SimDeviceConfig> LoadScenario() {
    std::vector<SimDeviceConfig> devices;
    auto path = platform::GetEnvironmentVariable("VIGIL_DEVICE_SCENARIO");
    if (!path || path->empty())
        return devices;
    // The UTF-8 path passes through Utf8ToUtf16 into a filesystem path before the file is opened.
    std::ifstream in(std::filesystem::path(platform::Utf8ToUtf16(*path)));
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    // A file that cannot be opened, cannot be parsed or has a non-object root gives no devices.
    if (!in || !Json::parseFromStream(builder, in, &root, &errors) || !root.isObject())
        return devices;
    const Json::Value& list = platform::JsonMember(root, "devices");
    if (!list.isArray())
        return devices;
    for (const auto& config : list)
        if (platform::JsonMember(config, "handle").isString())
            devices.push_back(ReadDevice(config));
    return devices;
}

} // namespace sim
