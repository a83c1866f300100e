#include "sim/apple/Scenario.h"

#include <cstdlib>
#include <fstream>

#include "sim/apple/JsonValue.h"

SIM_EXPORT device::CFDataRef CFPropertyListCreateData(device::CFAllocatorRef,
                                                      device::CFPropertyListRef, device::CFIndex,
                                                      device::CFOptionFlags, device::CFErrorRef*);

namespace sim {

namespace {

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

SimFile ReadFile(const Json::Value& spec) {
    SimFile file;
    if (spec.get("dir", false).asBool()) {
        file.kind = SimFile::Kind::Directory;
    } else if (spec.isMember("link")) {
        file.kind = SimFile::Kind::Link;
        std::string target = spec["link"].asString();
        file.bytes.assign(target.begin(), target.end());
    } else if (spec.isMember("text")) {
        std::string text = spec["text"].asString();
        file.bytes.assign(text.begin(), text.end());
    } else if (spec.isMember("hex")) {
        file.bytes = BytesFromHex(spec["hex"].asString());
    } else if (spec.isMember("plist")) {
        file.bytes = PlistBytes(spec["plist"], spec.get("format", "xml").asString());
    }
    file.reportedSize = spec.get("size", -1).asInt64();
    file.modified = spec.get("mtime", 0).asInt64();
    file.created = spec.get("birthtime", 0).asInt64();
    return file;
}

SimDeviceSpec ReadDevice(const Json::Value& spec) {
    SimDeviceSpec device;
    device.handle = spec.get("handle", "").asString();
    device.hasUdid = spec.isMember("udid");
    device.udid = spec.get("udid", "").asString();
    device.paired = spec.get("paired", true).asBool();
    device.pairable = spec.get("pairable", true).asBool();
    device.locked = spec.get("locked", false).asBool();
    if (spec["values"].isObject())
        device.values = spec["values"];
    const Json::Value& services = spec["services"];
    if (services.isObject()) {
        for (const auto& name : services.getMemberNames()) {
            SimService& service = device.services[name];
            const Json::Value& files = services[name]["files"];
            if (!files.isObject())
                continue;
            for (const auto& path : files.getMemberNames())
                service.files[path] = ReadFile(files[path]);
        }
    }
    for (const auto& event : spec["timeline"])
        device.timeline.push_back(
            {event.get("at", 0).asInt64(), event.get("event", "").asString()});
    // A device whose timeline plugs it in is away at the start unless the scenario says otherwise.
    bool arrivesLater = false;
    for (const SimEvent& event : device.timeline)
        arrivesLater = arrivesLater || event.command == "plug";
    device.attached = spec.get("attached", !arrivesLater).asBool();
    return device;
}

} // namespace

std::vector<SimDeviceSpec> LoadScenario() {
    std::vector<SimDeviceSpec> devices;
    const char* path = getenv("VIGIL_DEVICE_SCENARIO");
    if (!path || !*path)
        return devices;
    std::ifstream in(path);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &root, &errors) || !root.isObject())
        return devices;
    for (const auto& spec : root["devices"])
        if (spec.isObject() && spec.isMember("handle"))
            devices.push_back(ReadDevice(spec));
    return devices;
}

} // namespace sim
