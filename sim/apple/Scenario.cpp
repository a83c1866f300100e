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

SimFile ReadFile(const Json::Value& config) {
    SimFile file;
    if (config.get("dir", false).asBool()) {
        file.kind = SimFile::Kind::Directory;
    } else if (config.isMember("link")) {
        file.kind = SimFile::Kind::Link;
        std::string target = config["link"].asString();
        file.bytes.assign(target.begin(), target.end());
    } else if (config.isMember("text")) {
        std::string text = config["text"].asString();
        file.bytes.assign(text.begin(), text.end());
    } else if (config.isMember("hex")) {
        file.bytes = BytesFromHex(config["hex"].asString());
    } else if (config.isMember("plist")) {
        file.bytes = PlistBytes(config["plist"], config.get("format", "xml").asString());
    }
    file.reportedSize = config.get("size", -1).asInt64();
    file.modified = config.get("mtime", 0).asInt64();
    file.created = config.get("birthtime", 0).asInt64();
    return file;
}

SimDeviceConfig ReadDevice(const Json::Value& config) {
    SimDeviceConfig device;
    device.handle = config.get("handle", "").asString();
    device.hasUdid = config.isMember("udid");
    device.udid = config.get("udid", "").asString();
    device.paired = config.get("paired", true).asBool();
    device.pairable = config.get("pairable", true).asBool();
    device.locked = config.get("locked", false).asBool();
    if (config["values"].isObject())
        device.values = config["values"];
    const Json::Value& services = config["services"];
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
    for (const auto& event : config["timeline"])
        device.timeline.push_back(
            {event.get("at", 0).asInt64(), event.get("event", "").asString()});
    // A device whose timeline plugs it in is away at the start unless the scenario says otherwise.
    bool arrivesLater = false;
    for (const SimEvent& event : device.timeline)
        arrivesLater = arrivesLater || event.command == "plug";
    device.attached = config.get("attached", !arrivesLater).asBool();
    return device;
}

} // namespace

std::vector<SimDeviceConfig> LoadScenario() {
    std::vector<SimDeviceConfig> devices;
    const char* path = getenv("VIGIL_DEVICE_SCENARIO");
    if (!path || !*path)
        return devices;
    std::ifstream in(path);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &root, &errors) || !root.isObject())
        return devices;
    for (const auto& config : root["devices"])
        if (config.isObject() && config.isMember("handle"))
            devices.push_back(ReadDevice(config));
    return devices;
}

} // namespace sim
