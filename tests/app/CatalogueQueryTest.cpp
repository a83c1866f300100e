// The catalogue query against the download service on loopback: the forms of the reply, the
// members of the document, the failures and the one-query-at-a-time rule.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <optional>
#include <zlib.h>

#include "app/CatalogueText.h"
#include "tests/app/CatalogueWorld.h"
#include "tests/support/TempDir.h"

namespace catalogue_test {
namespace {

using app::DEF_MESS_QUERYURL_END;
using sim::BodyForm;

// dlappdevice is the string "1", and the nonsupport versions are strings as well. The "{port}"
// placeholders become the live port when served, so the URLs match FileUrl.
const char kCatalogue[] = R"({
  "dlappdevice": "1",
  "dlurl": {
    "install": { "url": "http://127.0.0.1:{port}/TvSetup.exe", "md5": "00112233445566778899aabbccddeeff" },
    "a167": { "url": "http://127.0.0.1:{port}/a167", "md5": "" },
    "a345": { "url": "http://127.0.0.1:{port}/a345", "md5": "" },
    "apple64": { "url": "http://127.0.0.1:{port}/apple64.exe", "md5": "" },
    "apple32": { "url": "http://127.0.0.1:{port}/apple32.exe", "md5": "" },
    "entsupport": { "url": "http://127.0.0.1:{port}/entsupport", "md5": "" },
    "safe.deb": { "url": "http://127.0.0.1:{port}/safe.deb", "md5": "ffeeddccbbaa99887766554433221100" },
    "keys.deb": { "url": "http://127.0.0.1:{port}/keys.deb", "md5": "" }
  },
  "install": [
    { "name": "safe", "title": "安全助手", "info": "guard",
      "device": [ { "name": "all", "pack": "safe.deb", "version": "2.1.0",
                    "testpath": "/Applications/Safe.app", "installmodel": "3",
                    "nonsupport": [ { "ver": "655360" }, { "ver": "589824" } ] } ] },
    { "name": "keys", "title": "Keys",
      "device": [ { "name": "iphone", "pack": "keys.deb" } ] }
  ],
  "news": [ { "name": "hello", "text": "新版本" } ]
})";

// Produces a zlib-format stream, not gzip. The buffer is sized by compressBound and then shrunk to
// the length compress reports.
std::string Zlib(std::string_view bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()));
    out.resize(size);
    return out;
}

class CatalogueQuery : public CatalogueWorld {
protected:
    // Queries a catalogue made of one document, served plain.
    int32_t QueryDocument(const std::string& text) {
        ServeCatalogue(text);
        return Query();
    }
    // GetPackage returns false for an index out of range, such as 1 or -1 at the end of the
    // dropping test. EXPECT_TRUE only records a failure, so a default record is still returned.
    app::PackageRecord Package(int index) {
        app::PackageRecord record;
        EXPECT_TRUE(catalogue->GetPackage(index, record));
        return record;
    }
};

// A fresh catalogue for each case. The body is sent with or without a UTF-8 byte-order mark,
// plain, gzip, or gzip behind a chunk-size line, and every form must load the same content.
TEST_F(CatalogueQuery, EveryFormOfTheReplyLoadsTheSameCatalogue) {
    struct Case {
        const char* name;
        BodyForm form;
        bool byteOrderMark;
    } cases[] = {
        {"plain", BodyForm::AsIs, false},
        {"plain with byte-order mark", BodyForm::AsIs, true},
        {"gzip", BodyForm::Gzip, false},
        {"gzip with byte-order mark", BodyForm::Gzip, true},
        {"gzip behind a chunk-size line", BodyForm::ChunkedGzip, false},
        {"chunk-size line, byte-order mark", BodyForm::ChunkedGzip, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalogue = MakeCatalogue();
        TakeMessages();
        ServeCatalogue((c.byteOrderMark ? "\xEF\xBB\xBF" : "") + std::string(kCatalogue), c.form);
        EXPECT_EQ(Query(), 0);
        EXPECT_TRUE(catalogue->loaded());
        EXPECT_TRUE(catalogue->driverDownloadAllowed());
        EXPECT_EQ(catalogue->GetFixedFile(app::FixedFile::Install).url, FileUrl("TvSetup.exe"));
        EXPECT_EQ(catalogue->GetFixedFile(app::FixedFile::EntSupport).url, FileUrl("entsupport"));
        ASSERT_EQ(catalogue->GetPackageCount(), 2);
        app::PackageRecord safe = Package(0);
        EXPECT_STREQ(safe.title, "安全助手");
        EXPECT_STREQ(safe.entries[app::kSlotAll].url, FileUrl("safe.deb").c_str());
        EXPECT_STREQ(safe.entries[app::kSlotAll].md5, "ffeeddccbbaa99887766554433221100");
        ASSERT_EQ(catalogue->GetNews().size(), 1u);
        EXPECT_STREQ(catalogue->GetNews()[0].text, "新版本");
    }
}

// Exactly one request goes out, with its headers in this fixed order. The log names the query URL
// and the dlappdevice value, then each dlurl member's URL and MD5 in document order, then Success.
// An empty MD5 leaves a trailing space.
TEST_F(CatalogueQuery, RequestCarriesTheSevenHeadersInNameOrderAndTheLogTellsEachStep) {
    ASSERT_EQ(QueryDocument(kCatalogue), 0);
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0], "GET /Zidiz/debVigilsafe.dat HTTP/1.1\r\n"
                                     "Accept: */*\r\n"
                                     "Accept-Encoding: gzip, deflate\r\n"
                                     "Accept-Language: zh-cn\r\n"
                                     "Cache-Control: no-cache\r\n"
                                     "Connection: Keep-Alive\r\n"
                                     "Pragma: no-cache\r\n"
                                     "User-Agent: zentastore Tarvo number\r\n"
                                     "Host: 127.0.0.1\r\n\r\n");
    std::string url = service.Url(sim::kCataloguePath);
    std::string base = "http://127.0.0.1:" + std::to_string(service.port());
    EXPECT_EQ(CatalogueLogLines(),
              (std::vector<std::string>{
                  "QuaryDownloadURL " + url,
                  "dlappdevice 1",
                  "Json " + base + "/TvSetup.exe 00112233445566778899aabbccddeeff",
                  "Json " + base + "/a167 ",
                  "Json " + base + "/a345 ",
                  "Json " + base + "/apple64.exe ",
                  "Json " + base + "/apple32.exe ",
                  "Json " + base + "/entsupport ",
                  "Json " + base + "/safe.deb ffeeddccbbaa99887766554433221100",
                  "Json " + base + "/keys.deb ",
                  "QuaryDownloadURL " + url + " Success",
              }));
    EXPECT_TRUE(log->Has("MESS 10121 Type 0 Process 0 Error 0"));
}

// Only the JSON string "1" allows driver downloads. The number 1, "0", " 1", true, an array and
// null all read as not allowed, and the log writes the result as 1 or 0.
TEST_F(CatalogueQuery, DriverDownloadIsAllowedOnlyByTheStringOne) {
    struct Case {
        const char* value;
        bool allowed;
    } cases[] = {
        {R"("1")", true}, {"1", false},        {R"("0")", false}, {R"(" 1")", false},
        {"true", false},  {R"(["1"])", false}, {"null", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        catalogue = MakeCatalogue();
        TakeMessages();
        ASSERT_EQ(QueryDocument(std::string(R"({"dlappdevice": )") + c.value + "}"), 0);
        EXPECT_EQ(catalogue->driverDownloadAllowed(), c.allowed);
        EXPECT_TRUE(log->Has(std::string("dlappdevice ") + (c.allowed ? "1" : "0")));
    }
}

// Members of the wrong JSON type read as empty strings or 0, and non-object array elements are
// skipped. In nonsupport, the number 589824 without quotes also reads as 0; only the string
// "524288" counts.
TEST_F(CatalogueQuery, MembersOfTheWrongTypeReadAsEmptyAndForeignElementsAreSkipped) {
    ASSERT_EQ(QueryDocument(R"({
      "dlurl": {
        "install": ["not", "an", "object"],
        "a167": { "url": { "nested": 1 }, "md5": 42 },
        "ok.deb": { "url": 7, "md5": ["x"] }
      },
      "install": [
        "a string",
        17,
        { "name": 5, "title": { "t": 1 }, "info": ["i"],
          "device": [ "iphone", 3,
                      { "name": "iphone", "pack": "ok.deb", "version": 2, "testpath": {},
                        "installmodel": 4, "nonsupport": [ 655360, "589824", { "ver": 589824 },
                                                           { "ver": "524288" } ] } ] },
        { "name": "other", "device": { "name": "all", "pack": "x.deb" } }
      ],
      "news": [ 1, "two", { "name": 3, "text": "three" } ]
    })"),
              0);
    app::FileSource install = catalogue->GetFixedFile(app::FixedFile::Install);
    EXPECT_EQ(install.url, "");
    app::FileSource a167 = catalogue->GetFixedFile(app::FixedFile::A167);
    EXPECT_EQ(a167.url, "");
    EXPECT_EQ(a167.md5, "");
    // The second package's "device" is no array: it has no pack and is dropped.
    ASSERT_EQ(catalogue->GetPackageCount(), 1);
    app::PackageRecord record = Package(0);
    EXPECT_STREQ(record.name, "");
    EXPECT_STREQ(record.title, "");
    const app::DeviceEntry& iphone = record.entries[app::kSlotIphone];
    EXPECT_STREQ(iphone.pack, "ok.deb");
    EXPECT_STREQ(iphone.version, "");
    EXPECT_STREQ(iphone.testpath, "");
    EXPECT_EQ(iphone.installmodel, 0);
    // Only objects count as elements; element i still lands in slot i.
    EXPECT_EQ(iphone.nonsupport[0], 0);
    EXPECT_EQ(iphone.nonsupport[1], 0);
    EXPECT_EQ(iphone.nonsupport[2], 0);
    EXPECT_EQ(iphone.nonsupport[3], 524288);
    // A record without a name gets no url or md5.
    EXPECT_STREQ(iphone.url, "");
    ASSERT_EQ(catalogue->GetNews().size(), 1u);
    EXPECT_STREQ(catalogue->GetNews()[0].name, "");
    EXPECT_STREQ(catalogue->GetNews()[0].text, "three");
}

// Four packages are dropped. One has no device list, one an empty pack, and one only the unknown
// kind "watch". The fourth has its "all" entry in sixth place, after five empty objects, and that
// entry is not taken. The kept package's ipod entry gets its URL from dlurl by pack name.
TEST_F(CatalogueQuery, PackagesWithoutAnyUsablePackAreDropped) {
    ASSERT_EQ(QueryDocument(R"({
      "dlurl": { "p.deb": { "url": "http://127.0.0.1:1/p.deb", "md5": "m" } },
      "install": [
        { "name": "no devices" },
        { "name": "empty packs", "device": [ { "name": "all", "pack": "" } ] },
        { "name": "unknown kind", "device": [ { "name": "watch", "pack": "p.deb" } ] },
        { "name": "sixth device", "device": [ {}, {}, {}, {}, {},
                                               { "name": "all", "pack": "p.deb" } ] },
        { "name": "kept", "device": [ { "name": "ipod", "pack": "p.deb" } ] }
      ]
    })"),
              0);
    ASSERT_EQ(catalogue->GetPackageCount(), 1);
    app::PackageRecord kept = Package(0);
    EXPECT_STREQ(kept.name, "kept");
    EXPECT_STREQ(kept.entries[app::kSlotIpod].url, "http://127.0.0.1:1/p.deb");
    EXPECT_FALSE(catalogue->GetPackage(1, kept));
    EXPECT_FALSE(catalogue->GetPackage(-1, kept));
}

// Of 300 nonsupport values, only the first 256 are stored. Numeric strings saturate at the int32
// limits, so "99999999999" gives INT32_MAX and "2147483648" does too. "x" reads as 0, and " 12abc"
// reads as 12: the leading space is skipped and the trailing letters are ignored.
TEST_F(CatalogueQuery, NonSupportKeepsTheFirst256ValuesAndNumbersSaturate) {
    std::string list;
    for (int i = 1; i <= 300; ++i)
        list += (i > 1 ? "," : "") + std::string(R"({"ver":")") + std::to_string(i) + "\"}";
    ASSERT_EQ(QueryDocument(R"({"install":[{"name":"n","device":[
      {"name":"all","pack":"p","installmodel":"99999999999","nonsupport":[)" +
                            list + R"(]},
      {"name":"ent","pack":"q","installmodel":"-99999999999",
       "nonsupport":[{"ver":"2147483648"},{"ver":"0"},{"ver":"x"},{"ver":" 12abc"}]}]}]})"),
              0);
    app::PackageRecord record = Package(0);
    const app::DeviceEntry& all = record.entries[app::kSlotAll];
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(all.nonsupport[i], i + 1) << "slot " << i;
    EXPECT_EQ(all.installmodel, INT32_MAX);
    const app::DeviceEntry& ent = record.entries[app::kSlotEnt];
    EXPECT_EQ(ent.installmodel, INT32_MIN);
    EXPECT_EQ(ent.nonsupport[0], INT32_MAX);
    EXPECT_EQ(ent.nonsupport[1], 0);
    EXPECT_EQ(ent.nonsupport[2], 0);
    EXPECT_EQ(ent.nonsupport[3], 12);
}

// Of 1100 packages and 1100 news items, the first 1024 of each are kept in order; index 1023 is
// p1023, and each cut is logged.
TEST_F(CatalogueQuery, PackagesAndNewsBeyondTheirLimitsAreIgnored) {
    std::string packages, news;
    for (int i = 0; i < 1100; ++i) {
        packages += (i ? "," : "") + std::string(R"({"name":"p)") + std::to_string(i) +
                    R"(","device":[{"name":"all","pack":"p"}]})";
        news += (i ? "," : "") + std::string(R"({"name":"n","text":"t"})");
    }
    ASSERT_EQ(QueryDocument(R"({"install":[)" + packages + R"(],"news":[)" + news + "]}"), 0);
    EXPECT_EQ(catalogue->GetPackageCount(), 1024);
    EXPECT_STREQ(Package(1023).name, "p1023");
    EXPECT_EQ(catalogue->GetNews().size(), 1024u);
    EXPECT_TRUE(log->Has("Catalogue packages beyond 1024 ignored"));
    EXPECT_TRUE(log->Has("Catalogue news beyond 1024 ignored"));
}

// Rejected pack names contain "..", are "." alone, or contain a slash, backslash, colon or control
// character. Spaces and non-ASCII letters pass. Only the bad entry goes; the "all" entry and the
// package stay. The log shows a control character as "?".
TEST_F(CatalogueQuery, UnsafePackNamesAreDroppedWithTheirEntry) {
    struct Case {
        const char* pack; // JSON string text
        bool kept;
    } cases[] = {
        {"safe.deb", true},   {"a..b", false},       {"..", false},        {".", false},
        {"../up", false},     {"sub/file", false},   {"/abs", false},      {"a\\\\b", false},
        {"C:evil", false},    {"tab\\tname", false}, {"nl\\nname", false}, {"del\\u007f", false},
        {"with space", true}, {"名字.deb", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        catalogue = MakeCatalogue();
        TakeMessages();
        ASSERT_EQ(QueryDocument(std::string(R"({"install":[{"name":"n","device":[)") +
                                R"({"name":"ipad","pack":")" + c.pack + R"("},)" +
                                R"({"name":"all","pack":"fine"}]}]})"),
                  0);
        ASSERT_EQ(catalogue->GetPackageCount(), 1);
        app::PackageRecord record = Package(0);
        EXPECT_EQ(record.entries[app::kSlotIpad].pack[0] != '\0', c.kept);
        EXPECT_STREQ(record.entries[app::kSlotAll].pack, "fine");
    }
    EXPECT_TRUE(log->Has("Unsafe pack ../up of n dropped"));
    EXPECT_TRUE(log->Has("Unsafe pack nl?name of n dropped"));
}

// Every failure costs two requests and leaves the catalogue unloaded. Error statuses give -404 and
// the "Not found" log line. Bodies that cannot be parsed give -110 and a last line starting "patch
// parse error ". Gzipped "{}" fails because it inflates to fewer than 3 bytes, as in the decoding
// table.
TEST_F(CatalogueQuery, FailuresAfterTwoRoundsReportNotFoundOrUnparseable) {
    std::string url;
    struct Case {
        const char* name;
        int status;
        std::string body;
        BodyForm form;
        int32_t error;
        size_t requests;
        std::string lastLine;
    } cases[] = {
        {"404", 404, "gone", BodyForm::AsIs, -404, 2, " Not found User Loacl Model"},
        {"500", 500, "oops", BodyForm::AsIs, -404, 2, " Not found User Loacl Model"},
        {"not JSON", 200, "<html>", BodyForm::AsIs, -110, 2, ""},
        {"JSON but no object", 200, "[1,2]", BodyForm::AsIs, -110, 2, ""},
        {"gzip of almost nothing", 200, "{}", BodyForm::Gzip, -110, 2, ""},
        {"nesting deeper than the reader allows", 200, std::string(5000, '['), BodyForm::AsIs, -110,
         2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalogue = MakeCatalogue();
        TakeMessages();
        size_t before = service.requests().size();
        sim::Route route = sim::CatalogueRoute(c.body, c.form);
        route.status = c.status;
        service.SetRoute(std::string(sim::kCataloguePath), route);
        EXPECT_EQ(Query(), c.error);
        EXPECT_FALSE(catalogue->loaded());
        EXPECT_EQ(service.requests().size() - before, c.requests);
        url = service.Url(sim::kCataloguePath);
        std::vector<std::string> lines = CatalogueLogLines();
        ASSERT_FALSE(lines.empty());
        if (c.error == -404)
            EXPECT_EQ(lines.back(), "QuaryDownloadURL " + url + c.lastLine);
        else
            EXPECT_EQ(lines.back().rfind("patch parse error ", 0), 0u) << lines.back();
        EXPECT_TRUE(log->Has("MESS 10121 Type 0 Process 0 Error " + std::to_string(c.error)));
    }
}

// With nothing listening, both attempts fail; the query URL is logged twice and the result is
// -404.
TEST_F(CatalogueQuery, NoServiceListeningReportsNotFound) {
    service.Stop(); // nothing listens on the port any more
    EXPECT_EQ(Query(), -404);
    EXPECT_EQ(log->Count("QuaryDownloadURL " + service.Url(sim::kCataloguePath)), 2u);
}

// StartCatalogueQuery runs the query on a thread. While queryRunning is true, a second start does
// nothing and a direct QuaryDownloadURL logs "running already" and returns. The two requests are
// the stalled attempt and its retry within the one query, which logs its URL once.
TEST_F(CatalogueQuery, SecondStartWhileTheFirstQueryStallsDoesNothing) {
    ServeCatalogue(kCatalogue);
    // The first request gets no answer for a while and then a closed connection; the attempt
    // after it is answered.
    service.AddFault(std::string(sim::kCataloguePath), {sim::FaultKind::Stall, 400, 1});
    catalogue->StartCatalogueQuery();
    ASSERT_TRUE(service.WaitForRequests(1, 10000));
    EXPECT_TRUE(catalogue->queryRunning());
    catalogue->StartCatalogueQuery();
    catalogue->QuaryDownloadURL(); // a direct call while the thread runs returns at once
    ASSERT_TRUE(WaitForCode(DEF_MESS_QUERYURL_END));
    EXPECT_TRUE(catalogue->loaded());
    EXPECT_EQ(log->Count("QuaryDownloadURL " + service.Url(sim::kCataloguePath)), 1u);
    EXPECT_TRUE(log->Has("QuaryDownloadURL is running already"));
    EXPECT_EQ(service.requests().size(), 2u);
    // Loaded: a later start runs a thread that returns at once and posts nothing.
    catalogue->StartCatalogueQuery();
    // Destroying the catalogue joins the last thread. Across the whole test exactly one end
    // message is posted, and no new request is made.
    catalogue.reset(); // joins it
    int ends = 0;
    for (const Message& m : TakeMessages())
        ends += m.code == DEF_MESS_QUERYURL_END;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(service.requests().size(), 2u);
}

// A server that keeps the connection open after its answer: the reply is complete by its length
// or by its last chunk, so the query ends at once instead of waiting for the 3000 ms time-out.
TEST_F(CatalogueQuery, KeepAliveServerAnswersWellUnderTheTimeOut) {
    struct Case {
        const char* name;
        BodyForm form;
    } cases[] = {
        {"plain, by length", BodyForm::AsIs},
        {"gzip, by length", BodyForm::Gzip},
        {"chunked gzip, by its last chunk", BodyForm::ChunkedGzip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalogue = MakeCatalogue();
        TakeMessages();
        size_t before = service.requests().size();
        // The third argument keeps the connection open after the reply, so only the length or the
        // last chunk can end the read.
        ServeCatalogue(kCatalogue, c.form, true);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Query(), 0);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
        EXPECT_LT(ms, 1500); // half the time-out; on loopback it takes a few milliseconds
        EXPECT_EQ(service.requests().size() - before, 1u);
        EXPECT_EQ(catalogue->GetPackageCount(), 2);
    }
}

TEST_F(CatalogueQuery, InflatedCatalogueOver16MiBIsRefusedAsUnparseable) {
    // Valid JSON that compresses to a few kilobytes and inflates past the limit.
    std::string huge = R"({"news":[)" + std::string((16 << 20) + 16, ' ') + "]}";
    sim::Route route = sim::BodyRoute(sim::GzipBytes(huge), 200, false); // compressed once
    route.headers.emplace_back("Content-Encoding", "gzip");
    service.SetRoute(std::string(sim::kCataloguePath), route);
    EXPECT_EQ(Query(), -110);
    EXPECT_FALSE(catalogue->loaded());
}

TEST(VendorCatalogueUrl, SettingOrDefaultWithTheFixedPath) {
    struct Case {
        std::optional<std::string> setting;
        const char* url;
    } cases[] = {
        {std::nullopt, "http://download.vendor.invalid/Zidiz/debVigilsafe.dat"},
        {"", "http://download.vendor.invalid/Zidiz/debVigilsafe.dat"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/Zidiz/debVigilsafe.dat"},
        {"http://127.0.0.1:8080//", "http://127.0.0.1:8080/Zidiz/debVigilsafe.dat"},
    };
    for (const Case& c : cases) {
        // ScopedEnv sets the variable, or unsets it for nullopt, for one iteration. Unset or empty
        // selects the default host, and trailing slashes are trimmed before the fixed path is
        // appended.
        testsupport::ScopedEnv env("VIGIL_VENDOR_URL", c.setting);
        EXPECT_EQ(app::VendorCatalogueUrl(), c.url) << c.setting.value_or("(unset)");
    }
}

// Without the gzip header, the body is kept except for a leading byte-order mark and anything from
// the first NUL on, even when it is as short as "{". With the header, gzip or zlib streams are
// inflated, and a chunk-size line at the start is skipped unless it runs too long. An empty result
// comes from inflated text under 3 bytes, raw JSON, a truncated stream, or output over the limit.
// Output exactly at the limit is kept.
TEST(CatalogueBody, DecodingTable) {
    const std::string gz = "Content-Encoding: gzip";
    const std::string json = R"({"a":1})";
    struct Case {
        const char* name;
        std::string header;
        std::string body;
        size_t limit;
        std::string text;
    } cases[] = {
        {"plain", "Content-Type: x", json, 100, json},
        {"plain short body kept", "", "{", 100, "{"},
        {"plain cut at zero", "", std::string("{}\0junk", 7), 100, "{}"},
        {"plain byte-order mark", "", "\xEF\xBB\xBF" + json, 100, json},
        {"gzip", gz, sim::GzipBytes(json), 100, json},
        {"zlib", gz, Zlib(json), 100, json},
        {"chunk line", gz, "7\r\n" + sim::GzipBytes(json) + "\r\n0\r\n\r\n", 100, json},
        {"chunk line too far", gz, std::string(60, ' ') + "\r\n" + sim::GzipBytes(json), 100, ""},
        {"inflated under 3 bytes", gz, sim::GzipBytes("{}"), 100, ""},
        {"gzip byte-order mark", gz, sim::GzipBytes("\xEF\xBB\xBF" + json), 100, json},
        {"gzip cut at zero", gz, sim::GzipBytes(std::string("{}\0x", 4)), 100, "{}"},
        {"not compressed at all", gz, json, 100, ""},
        {"truncated stream", gz, sim::GzipBytes(json).substr(0, 12), 100, ""},
        {"over the limit", gz, sim::GzipBytes(std::string(200, ' ')), 100, ""},
        {"at the limit", gz, sim::GzipBytes(std::string(100, ' ')), 100, std::string(100, ' ')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::DecodeCatalogueBody(c.header, c.body, c.limit), c.text) << c.name;
}

} // namespace
} // namespace catalogue_test
