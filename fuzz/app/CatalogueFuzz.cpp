// The catalogue from reply body to records: the first byte chooses whether the reply header
// says gzip, the rest is the body. Nothing may throw or crash; every text of the records ends
// within its field and every pack kept is a safe file name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/CatalogueParse.h"
#include "app/CatalogueText.h"

namespace {

void CheckText(const char (&field)[app::kRecordTextBytes + 1]) {
    if (memchr(field, '\0', sizeof field) == nullptr)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::string_view header = (data[0] & 1) ? "Content-Encoding: gzip" : "Content-Type: text/plain";
    std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string text = app::DecodeCatalogueBody(header, body, app::kMaxCatalogueBytes);
    Json::Value root;
    std::string errors;
    if (!app::ReadCatalogueJson(text, root, errors))
        return 0;
    app::CatalogueContent content;
    app::ReadCatalogue(root, content);
    for (const auto& record : content.packages) {
        CheckText(record->name);
        CheckText(record->title);
        CheckText(record->info);
        bool anyPack = false;
        for (const app::DeviceEntry& entry : record->entries) {
            CheckText(entry.url);
            CheckText(entry.md5);
            CheckText(entry.pack);
            CheckText(entry.version);
            CheckText(entry.testpath);
            if (entry.pack[0] != '\0') {
                anyPack = true;
                if (!app::IsSafePackName(entry.pack))
                    abort();
            }
            (void)app::FindDeviceEntry(*record, "iphone");
        }
        if (!anyPack)
            abort();
    }
    for (const app::NewsItem& item : content.news) {
        CheckText(item.name);
        CheckText(item.text);
    }
    return 0;
}
