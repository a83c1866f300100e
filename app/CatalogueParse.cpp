/*
 * Turns the catalogue text into CatalogueContent in two steps: ReadCatalogueJson checks the size
 * and parses the text to a JSON object, then ReadCatalogue walks that object. ReadCatalogue reads
 * the driver flag, the six fixed files from "dlurl", each package of "install" through ReadPackage
 * and ReadDeviceEntry, and the news items. Each package's packs are looked up again in "dlurl" for
 * their URL and MD5. Member and MemberText turn absent or wrong-typed members into nullptr or
 * empty text, so no shape of document reaches an accessor that throws.
 */
#include "app/CatalogueParse.h"

#include <algorithm>
#include <json/reader.h>
#include <limits>

#include "http/HttpNumber.h"
#include "log/Log.h"

namespace app {

namespace {

// The member `name` of an object, or nullptr (also when `object` is no object).
const Json::Value* Member(const Json::Value& object, std::string_view name) {
    if (!object.isObject())
        return nullptr;
    // find takes a begin and end range, so the name needs no terminating zero.
    return object.find(name.data(), name.data() + name.size());
}

// A member expected as a string: any other type, or none, reads as empty.
std::string MemberText(const Json::Value& object, std::string_view name) {
    const Json::Value* value = Member(object, name);
    if (!value || !value->isString())
        return {};
    const char* begin = nullptr;
    const char* end = nullptr;
    // getString yields the bytes between two pointers, so a string value that holds a zero byte is
    // copied whole.
    return value->getString(&begin, &end) ? std::string(begin, end) : std::string();
}

// A member expected as a string holding an integer, `fallback` when absent.
int32_t MemberInt(const Json::Value& object, std::string_view name, std::string_view fallback) {
    const Json::Value* value = Member(object, name);
    // A member that is present but of another type reads as empty text, and so as 0 rather than
    // the fallback: "installmodel" given as the number 3 gives 0, while an absent member gives
    // "0".
    return CatalogueInt(value ? MemberText(object, name) : std::string(fallback));
}

// Outside text in a log line: control characters become '?', so no line can be forged.
std::string Printable(std::string_view text) {
    // The text is cut at 200 bytes to bound the length of the log line.
    std::string out(text.substr(0, 200));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return out;
}

void ReadDeviceEntry(const Json::Value& device, DeviceEntry& entry) {
    // A second object for the same kind replaces the first one whole.
    entry = DeviceEntry{};
    CopyRecordText(entry.pack, MemberText(device, "pack"));
    CopyRecordText(entry.version, MemberText(device, "version"));
    CopyRecordText(entry.testpath, MemberText(device, "testpath"));
    entry.installmodel = MemberInt(device, "installmodel", "0");
    const Json::Value* nonsupport = Member(device, "nonsupport");
    if (!nonsupport || !nonsupport->isArray())
        return;
    // Only the first kNonSupportSlots elements are read, and element i always goes to slot i. A
    // skipped element, or one with "ver" 0, leaves its slot as it was reset above.
    Json::ArrayIndex count = std::min<Json::ArrayIndex>(nonsupport->size(), kNonSupportSlots);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& element = (*nonsupport)[i];
        if (!element.isObject())
            continue;
        int32_t version = MemberInt(element, "ver", "0");
        if (version != 0)
            entry.nonsupport[i] = version;
    }
}

} // namespace

int32_t CatalogueInt(std::string_view text) {
    // The same reading as the service's numbers, only saturated at the int32_t range.
    int64_t value = http::ReadHttpDecimal(text).value_or(0);
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool IsSafePackName(std::string_view pack) {
    // ".." is refused anywhere in the name, even inside a name such as "a..b".
    if (pack.empty() || pack == "." || pack.find("..") != std::string_view::npos)
        return false;
    for (char c : pack) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

bool ReadCatalogueJson(std::string_view text, Json::Value& root, std::string& errors) {
    root = Json::Value();
    errors.clear();
    // The size is checked before parsing, so oversized text never reaches the reader.
    if (text.size() > kMaxCatalogueBytes) {
        errors = "catalogue of " + std::to_string(text.size()) + " bytes is too large";
        return false;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return false;
    } catch (const std::exception& failure) {
        // The reader throws past its nesting limit.
        errors = failure.what();
        // After a throw the root is reset, so no partly read value is left for the caller.
        root = Json::Value();
        return false;
    }
    // A valid array or number at the root is refused as well, since every member lookup expects an
    // object.
    if (!root.isObject()) {
        errors = "the catalogue is not a JSON object";
        root = Json::Value();
        return false;
    }
    return true;
}

bool GetUrlMd5(const Json::Value& dlurl, std::string_view key, std::string& url, std::string& md5) {
    const Json::Value* entry = Member(dlurl, key);
    if (!entry || !entry->isObject())
        return false;
    url = MemberText(*entry, "url");
    md5 = MemberText(*entry, "md5");
    logging::Log("Json %s %s", url.c_str(), md5.c_str());
    return true;
}

void ReadPackage(const Json::Value& package, PackageRecord& record) {
    CopyRecordText(record.name, MemberText(package, "name"));
    CopyRecordText(record.title, MemberText(package, "title"));
    CopyRecordText(record.info, MemberText(package, "info"));
    const Json::Value* devices = Member(package, "device");
    if (!devices || !devices->isArray())
        return;
    Json::ArrayIndex count = std::min<Json::ArrayIndex>(devices->size(), kDeviceSlots);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& device = (*devices)[i];
        if (!device.isObject())
            continue;
        // A device name that maps to no slot is skipped. Two objects of the same kind land in the
        // same slot, and the later one wins.
        int slot = DeviceSlotOfName(MemberText(device, "name"));
        if (slot >= 0)
            ReadDeviceEntry(device, record.entries[slot]);
    }
}

void ReadCatalogue(const Json::Value& root, CatalogueContent& content) {
    content = CatalogueContent{};
    // Only the string "1" turns the flag on; the number 1 reads as empty text and leaves it off.
    content.driverAllowed = MemberText(root, "dlappdevice") == "1";
    logging::Log("dlappdevice %d", content.driverAllowed ? 1 : 0);

    // When "dlurl" is absent, a static null value is used, so every lookup below finds nothing and
    // leaves the outputs empty.
    static const Json::Value kNone;
    const Json::Value* found = Member(root, "dlurl");
    const Json::Value& dlurl = found ? *found : kNone;
    for (int i = 0; i < kFixedFileCount; ++i)
        GetUrlMd5(dlurl, FixedFileKey(static_cast<FixedFile>(i)), content.fixed[i].url,
                  content.fixed[i].md5);

    const Json::Value* install = Member(root, "install");
    if (install && install->isArray()) {
        // The flag is set even for an empty array, so an empty "install" still empties the package
        // list.
        content.hasPackages = true;
        for (const Json::Value& package : *install) {
            if (!package.isObject())
                continue;
            // The limit is checked before the next record is built, so at most kMaxPackages
            // records are ever allocated.
            if (content.packages.size() == kMaxPackages) {
                logging::Log("Catalogue packages beyond %zu ignored", kMaxPackages);
                break;
            }
            auto record = std::make_unique<PackageRecord>();
            ReadPackage(package, *record);
            bool anyPack = false;
            for (DeviceEntry& entry : record->entries) {
                if (entry.pack[0] == '\0')
                    continue;
                if (!IsSafePackName(entry.pack)) {
                    logging::Log("Unsafe pack %s of %s dropped", Printable(entry.pack).c_str(),
                                 Printable(record->name).c_str());
                    entry = DeviceEntry{};
                    continue;
                }
                anyPack = true;
                // A nameless package keeps its packs but gets no URL or MD5 from "dlurl".
                if (record->name[0] == '\0')
                    continue;
                std::string url, md5;
                // The pack name also serves as a key in "dlurl"; when that key is absent there,
                // url and md5 stay empty.
                if (GetUrlMd5(dlurl, entry.pack, url, md5)) {
                    CopyRecordText(entry.url, url);
                    CopyRecordText(entry.md5, md5);
                }
            }
            // A package whose packs were all empty or dropped is not kept.
            if (anyPack)
                content.packages.push_back(std::move(record));
        }
    }

    const Json::Value* news = Member(root, "news");
    if (news && news->isArray()) {
        // As with the packages, an empty "news" array still empties the news list.
        content.hasNews = true;
        for (const Json::Value& element : *news) {
            if (!element.isObject())
                continue;
            if (content.news.size() == kMaxNewsItems) {
                logging::Log("Catalogue news beyond %zu ignored", kMaxNewsItems);
                break;
            }
            NewsItem item;
            CopyRecordText(item.name, MemberText(element, "name"));
            CopyRecordText(item.text, MemberText(element, "text"));
            content.news.push_back(item);
        }
    }
}

} // namespace app
