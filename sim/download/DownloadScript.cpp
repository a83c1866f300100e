#include "sim/download/DownloadScript.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <json/json.h>

namespace sim {

namespace {

std::string Resolve(const std::filesystem::path& base, const std::string& path) {
    std::filesystem::path p(path);
    return p.is_absolute() ? path : (base / p).string();
}

bool ReadFault(const Json::Value& entry, Fault& fault) {
    std::optional<FaultKind> kind = FaultKindFromName(entry.get("kind", "").asString());
    if (!kind)
        return false;
    fault.kind = *kind;
    fault.value = entry.get("value", 0).asInt64();
    fault.times = entry.get("times", 1).asInt();
    return true;
}

} // namespace

bool LoadDownloadScript(const std::string& file, DownloadService& service, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    Json::CharReaderBuilder builder;
    Json::Value script;
    std::string parseErrors;
    if (!Json::parseFromStream(builder, in, &script, &parseErrors) || !script.isObject()) {
        error = "not a JSON object: " + file + " " + parseErrors;
        return false;
    }
    std::filesystem::path base = std::filesystem::path(file).parent_path();
    if (script.isMember("root"))
        service.SetRoot(Resolve(base, script["root"].asString()));
    const Json::Value& routes = script["routes"];
    for (const std::string& path : routes.getMemberNames()) {
        const Json::Value& entry = routes[path];
        Route route;
        route.status = entry.get("status", 200).asInt();
        if (entry.isMember("file"))
            route.file = Resolve(base, entry["file"].asString());
        route.body = entry.get("body", "").asString();
        route.ranges = entry.get("ranges", true).asBool();
        route.contentLength = entry.get("content_length", true).asBool();
        route.keepOpen = entry.get("keep_open", false).asBool();
        route.portInBody = entry.get("port_in_body", false).asBool();
        std::optional<BodyForm> form = BodyFormFromName(entry.get("form", "plain").asString());
        if (!form) {
            error = "unknown form for " + path;
            return false;
        }
        route.form = *form;
        const Json::Value& headers = entry["headers"];
        for (const std::string& name : headers.getMemberNames())
            route.headers.emplace_back(name, headers[name].asString());
        service.SetRoute(path, std::move(route));
    }
    if (script.isMember("catalogue")) {
        const Json::Value& entry = script["catalogue"];
        std::optional<BodyForm> form = BodyFormFromName(entry.get("form", "plain").asString());
        if (!form) {
            error = "unknown catalogue form";
            return false;
        }
        if (!LoadCatalogue(Resolve(base, entry.get("file", "").asString()), *form,
                           entry.get("keep_open", false).asBool(), service, error))
            return false;
    }
    const Json::Value& faults = script["faults"];
    for (const std::string& path : faults.getMemberNames()) {
        for (const Json::Value& entry : faults[path]) {
            Fault fault;
            if (!ReadFault(entry, fault)) {
                error = "unknown fault kind for " + path;
                return false;
            }
            service.AddFault(path, fault);
        }
    }
    return true;
}

bool LoadCatalogue(const std::string& file, BodyForm form, bool keepOpen, DownloadService& service,
                   std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        error = "cannot read " + file;
        return false;
    }
    if (text.empty()) {
        error = "empty or missing catalogue " + file;
        return false;
    }
    service.SetRoute(std::string(kCataloguePath), CatalogueRoute(std::move(text), form, keepOpen));
    return true;
}

bool ParseCatalogueFlag(std::string_view text, std::string& file, BodyForm& form) {
    form = BodyForm::AsIs;
    size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        if (std::optional<BodyForm> named = BodyFormFromName(text.substr(colon + 1))) {
            form = *named;
            text = text.substr(0, colon);
        }
    }
    file.assign(text);
    return !file.empty();
}

bool ParseFaultFlag(std::string_view text, std::string& path, Fault& fault) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t colon; (colon = text.find(':', start)) != std::string_view::npos; start = colon + 1)
        parts.emplace_back(text.substr(start, colon - start));
    parts.emplace_back(text.substr(start));
    if (parts.size() < 2 || parts.size() > 4 || parts[0].empty())
        return false;
    std::optional<FaultKind> kind = FaultKindFromName(parts[1]);
    if (!kind)
        return false;
    path = parts[0];
    fault.kind = *kind;
    try {
        fault.value = parts.size() > 2 ? std::stoll(parts[2]) : 0;
        fault.times = parts.size() > 3 ? std::stoi(parts[3]) : 1;
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace sim
