/*
 * Turns a JSON download script into settings of a DownloadService, and parses the command-line
 * forms of a catalogue and of one fault. LoadDownloadScript parses the file with jsoncpp. It then
 * reads root, catalogue, routes and faults through one ScriptReader, whose shared error string
 * keeps the failing member; route and fault entries pass through ReadRoute, ReadForm and
 * ReadFault. Parsed routes and faults wait in local vectors and reach the service only after every
 * member passed, so the service gets the whole script or none of it. Relative file names resolve
 * against the script's own folder.
 */
#include "sim/download/DownloadScript.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <json/json.h>

namespace sim {

namespace {

// An absolute path stays as given; a relative one joins base. For example, base "/s" with "files"
// gives "/s/files", and an empty base (a script named without a folder) leaves "files" as it is.
std::string Resolve(const std::filesystem::path& base, const std::string& path) {
    std::filesystem::path p(path);
    return p.is_absolute() ? path : (base / p).string();
}

// Reads the members of a script with their types checked: jsoncpp's accessors throw on a value of
// another type, so every member is checked first, and the first wrong one names itself in the
// error. A member that is absent takes its default.
class ScriptReader {
public:
    // Keeps a reference to the caller's string, so the reader must not outlive it.
    explicit ScriptReader(std::string& error) : error_(error) {}

    bool Text(const Json::Value& object, const char* name, const std::string& where,
              std::string& out) {
        return Read(object, name, where, "a text", &Json::Value::isString,
                    [&](const Json::Value& v) { out = v.asString(); });
    }
    bool Bool(const Json::Value& object, const char* name, const std::string& where, bool& out) {
        return Read(object, name, where, "true or false", &Json::Value::isBool,
                    [&](const Json::Value& v) { out = v.asBool(); });
    }
    // isInt is false for a number outside the range of int, so such a value fails here instead of
    // being cut down by asInt.
    bool Int(const Json::Value& object, const char* name, const std::string& where, int& out) {
        return Read(object, name, where, "a whole number", &Json::Value::isInt,
                    [&](const Json::Value& v) { out = v.asInt(); });
    }
    bool Int64(const Json::Value& object, const char* name, const std::string& where,
               int64_t& out) {
        return Read(object, name, where, "a whole number", &Json::Value::isInt64,
                    [&](const Json::Value& v) { out = v.asInt64(); });
    }
    // An object member (absent: an empty object), or false when it is something else.
    bool Object(const Json::Value& object, const char* name, const std::string& where,
                const Json::Value*& out) {
        // Static, so the pointer handed out stays valid after the call; an absent member yields
        // this empty object, and callers can iterate it without a null check.
        static const Json::Value kEmpty{Json::objectValue}; // never changed
        // Set before Read, because Read leaves out untouched when the member is absent.
        out = &kEmpty;
        return Read(object, name, where, "an object", &Json::Value::isObject,
                    [&](const Json::Value& v) { out = &v; });
    }
    // Overwrites the error and returns false, so a caller can end with return read.Fail(...);
    // since every caller stops at the first false, the error names the first wrong member.
    bool Fail(const std::string& where, const char* expected) {
        error_ = where + ": expected " + expected;
        return false;
    }

private:
    // An absent member returns true and leaves the out value untouched, so a default is whatever
    // the caller stored beforehand. A present member of another type fails with a path such as
    // "routes./a.bin.status: expected a whole number".
    template <class Take>
    bool Read(const Json::Value& object, const char* name, const std::string& where,
              const char* expected, bool (Json::Value::*is)() const, Take take) {
        if (!object.isMember(name))
            return true;
        const Json::Value& value = object[name];
        if (!(value.*is)())
            return Fail(where + "." + name, expected);
        take(value);
        return true;
    }

    std::string& error_;
};

// A body form by name ("plain" when absent).
bool ReadForm(ScriptReader& read, const Json::Value& entry, const std::string& where,
              BodyForm& form) {
    // Text leaves this untouched when "form" is absent, so the name falls back to plain.
    std::string name = "plain";
    if (!read.Text(entry, "form", where, name))
        return false;
    std::optional<BodyForm> named = BodyFormFromName(name);
    if (!named)
        return read.Fail(where + ".form", "a body form (plain, gzip, chunked_gzip)");
    form = *named;
    return true;
}

// The whole text of a catalogue file; false with the reason when it cannot be read or is empty.
bool ReadCatalogueFile(const std::string& file, std::string& text, std::string& error) {
    // Binary mode, so the bytes arrive unchanged; on a failed open, errno gives the reason shown.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": " + std::strerror(errno);
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that opens but holds no bytes is refused as well, so the catalogue route never serves
    // an empty body.
    if (text.empty()) {
        error = file + ": an empty catalogue";
        return false;
    }
    return true;
}

bool ReadRoute(ScriptReader& read, const std::filesystem::path& base, const Json::Value& entry,
               const std::string& where, Route& route) {
    // An entry that is not an object fails under its own path, e.g. "routes./a.bin: expected an
    // object".
    if (!entry.isObject())
        return read.Fail(where, "an object");
    const Json::Value* headers = nullptr;
    // Members are read in this order and the chain stops at the first failure; absent members keep
    // the values Route was built with.
    if (!read.Int(entry, "status", where, route.status) ||
        !read.Text(entry, "file", where, route.file) ||
        !read.Text(entry, "body", where, route.body) ||
        !read.Bool(entry, "ranges", where, route.ranges) ||
        !read.Bool(entry, "content_length", where, route.contentLength) ||
        !read.Bool(entry, "keep_open", where, route.keepOpen) ||
        !read.Bool(entry, "port_in_body", where, route.portInBody) ||
        !ReadForm(read, entry, where, route.form) || !read.Object(entry, "headers", where, headers))
        return false;
    // Only a named file is resolved, so an in-memory route keeps an empty file, which is how
    // BuildResponse tells the two apart.
    if (!route.file.empty())
        route.file = Resolve(base, route.file);
    // Every header value must be text; a number fails with a path such as
    // "routes./a.bin.headers.X: expected a text".
    for (const std::string& name : headers->getMemberNames()) {
        std::string value;
        if (!read.Text(*headers, name.c_str(), where + ".headers", value))
            return false;
        route.headers.emplace_back(name, value);
    }
    return true;
}

bool ReadFault(ScriptReader& read, const Json::Value& entry, const std::string& where,
               Fault& fault) {
    if (!entry.isObject())
        return read.Fail(where, "an object");
    std::string kindName;
    if (!read.Text(entry, "kind", where, kindName) ||
        !read.Int64(entry, "value", where, fault.value) ||
        !read.Int(entry, "times", where, fault.times))
        return false;
    // Value and times were already read, so an entry with an unknown kind fails only after its
    // other members passed their type checks.
    std::optional<FaultKind> kind = FaultKindFromName(kindName);
    if (!kind)
        return read.Fail(where + ".kind", "a fault kind (close_after, stall, ignore_range, "
                                          "status, bad_status_line, cut_header, wrong_bytes, "
                                          "header_apart)");
    fault.kind = *kind;
    return true;
}

} // namespace

bool LoadDownloadScript(const std::string& file, DownloadService& service, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": " + std::strerror(errno);
        return false;
    }
    Json::CharReaderBuilder builder;
    Json::Value script;
    std::string parseErrors;
    // parseFromStream puts the reader's messages in parseErrors, and they are passed on after the
    // file name.
    if (!Json::parseFromStream(builder, in, &script, &parseErrors)) {
        error = file + ": not valid JSON: " + parseErrors;
        return false;
    }
    if (!script.isObject()) {
        error = file + ": not a JSON object";
        return false;
    }
    // Everything is read and checked before the service changes, so a bad script changes nothing.
    std::string failure;
    ScriptReader read(failure);
    std::filesystem::path base = std::filesystem::path(file).parent_path();
    std::string root;
    // Recorded apart from the value, so a script without "root" leaves the service's folder as it
    // was instead of clearing it.
    bool hasRoot = script.isMember("root");
    const Json::Value* routes = nullptr;
    const Json::Value* faults = nullptr;
    const Json::Value* catalogue = nullptr;
    std::vector<std::pair<std::string, Route>> newRoutes;
    std::vector<std::pair<std::string, Fault>> newFaults;
    // If an earlier member fails, the later pointers stay null; the loops below check ok before
    // dereferencing them.
    bool ok = read.Text(script, "root", "root", root) &&
              read.Object(script, "routes", "routes", routes) &&
              read.Object(script, "faults", "faults", faults) &&
              read.Object(script, "catalogue", "catalogue", catalogue);
    // An absent catalogue reads as the shared empty object and is skipped.
    if (ok && !catalogue->empty()) {
        std::string catalogueFile, text;
        BodyForm form = BodyForm::AsIs;
        bool keepOpen = false;
        ok = read.Text(*catalogue, "file", "catalogue", catalogueFile) &&
             ReadForm(read, *catalogue, "catalogue", form) &&
             read.Bool(*catalogue, "keep_open", "catalogue", keepOpen);
        // ReadCatalogueFile writes its own reason into failure, which gets the script's name in
        // front below.
        if (ok && !ReadCatalogueFile(Resolve(base, catalogueFile), text, failure))
            ok = false;
        // Added ahead of the routes, so a "routes" entry for the same path is applied after it and
        // replaces it, because SetRoute assigns by path.
        if (ok)
            newRoutes.emplace_back(kCataloguePath, CatalogueRoute(std::move(text), form, keepOpen));
    }
    // When ok is already false, an empty list is iterated, so a null routes pointer is never
    // dereferenced.
    for (const std::string& path : ok ? routes->getMemberNames() : std::vector<std::string>{}) {
        Route route;
        // Once ok is false, ReadRoute is skipped and a default route is still pushed; nothing is
        // applied in that case, so the extra entries never reach the service.
        ok = ok && ReadRoute(read, base, (*routes)[path], "routes." + path, route);
        newRoutes.emplace_back(path, std::move(route));
    }
    for (const std::string& path : ok ? faults->getMemberNames() : std::vector<std::string>{}) {
        const Json::Value& list = (*faults)[path];
        // Each path must map to a JSON array of fault objects.
        if (ok && !list.isArray())
            ok = read.Fail("faults." + path, "a list");
        for (Json::ArrayIndex i = 0; ok && i < list.size(); ++i) {
            Fault fault;
            // Each entry is named by its index, e.g. "faults./new.bin[1]".
            ok = ReadFault(read, list[i], "faults." + path + "[" + std::to_string(i) + "]", fault);
            // Kept in list order, so AddFault queues them, and the service uses them up, in the
            // order the script lists them.
            newFaults.emplace_back(path, fault);
        }
    }
    // The service is still untouched here, which is what lets a failing script change nothing.
    if (!ok) {
        error = file + ": " + failure;
        return false;
    }
    if (hasRoot)
        service.SetRoot(Resolve(base, root));
    for (auto& [path, route] : newRoutes)
        service.SetRoute(path, std::move(route));
    for (const auto& [path, fault] : newFaults)
        service.AddFault(path, fault);
    return true;
}

// Replaces the route at kCataloguePath directly, without a script around it.
bool LoadCatalogue(const std::string& file, BodyForm form, bool keepOpen, DownloadService& service,
                   std::string& error) {
    std::string text;
    if (!ReadCatalogueFile(file, text, error))
        return false;
    service.SetRoute(std::string(kCataloguePath), CatalogueRoute(std::move(text), form, keepOpen));
    return true;
}

// The last colon is used, and its suffix counts as a form only when BodyFormFromName accepts it.
// So "cat.json:gzip" gives file "cat.json" with the gzip form, while "C:\cat.json" keeps the whole
// text as the file. False only when no file name is left, as with ":gzip".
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
    // Splits at every colon; "/a.bin:close_after:4096:1" gives four parts.
    for (size_t colon; (colon = text.find(':', start)) != std::string_view::npos; start = colon + 1)
        parts.emplace_back(text.substr(start, colon - start));
    parts.emplace_back(text.substr(start));
    // Two to four parts with a non-empty path; "/a.bin" alone or five parts fail.
    if (parts.size() < 2 || parts.size() > 4 || parts[0].empty())
        return false;
    std::optional<FaultKind> kind = FaultKindFromName(parts[1]);
    if (!kind)
        return false;
    // path and kind are written before the numbers are parsed, so on a later false they may
    // already hold the new values.
    path = parts[0];
    fault.kind = *kind;
    try {
        // A missing value means 0 and a missing times means 1. stoll and stoi throw when no digits
        // begin the text or the number is out of range, and the catch turns that into false.
        fault.value = parts.size() > 2 ? std::stoll(parts[2]) : 0;
        fault.times = parts.size() > 3 ? std::stoi(parts[3]) : 1;
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace sim
