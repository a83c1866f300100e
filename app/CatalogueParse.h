#pragma once
// Reading the catalogue document: pure functions from the JSON text to records. Nothing the
// text holds can make them throw; members of the wrong type read as empty.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "app/Catalogue.h"
#include "app/PackageRecord.h"

namespace app {

// Catalogue texts beyond this size are refused as unparseable.
constexpr size_t kMaxCatalogueBytes = 16u << 20;
// Packages and news items kept from one catalogue; later ones are ignored (logged). A record is
// some 34 KB, so a catalogue of many tiny packages could otherwise ask for gigabytes.
constexpr size_t kMaxPackages = 1024;
constexpr size_t kMaxNewsItems = 1024;

struct CatalogueContent {
    bool driverAllowed = false;
    FileSource fixed[kFixedFileCount];
    bool hasPackages = false; // "install" was an array: the package list is replaced
    std::vector<std::unique_ptr<PackageRecord>> packages;
    bool hasNews = false; // "news" was an array: the news list is replaced
    std::vector<NewsItem> news;
};

// Parses the text as a JSON object. False, with the reader's formatted messages in `errors`,
// for text the reader refuses, text over kMaxCatalogueBytes, or a root that is not an object.
bool ReadCatalogueJson(std::string_view text, Json::Value& root, std::string& errors);

// Fills `content` from a parsed document, logging "dlappdevice %d" and "Json %s %s" for each
// file found. Packages without any pack, and entries whose pack is no safe file name, are
// dropped (the latter logged); packages and news beyond their limits are ignored.
void ReadCatalogue(const Json::Value& root, CatalogueContent& content);

// dlurl[key] when it is an object: its "url" and "md5" (logged as "Json %s %s") and true;
// otherwise false with the outputs untouched.
bool GetUrlMd5(const Json::Value& dlurl, std::string_view key, std::string& url, std::string& md5);

// One package object into a record (texts, and device objects 0 to 4); url and md5 stay empty.
void ReadPackage(const Json::Value& package, PackageRecord& record);

// Whether a pack may become a file name inside the download folder: not empty, not "." or "..",
// and without '/', '\\', ':' or control characters.
bool IsSafePackName(std::string_view pack);

// Decimal text to integer the way the catalogue means it: leading blanks, a sign, digits up to
// the first other character; 0 without digits; saturated at the limits of int32_t.
int32_t CatalogueInt(std::string_view text);

} // namespace app
