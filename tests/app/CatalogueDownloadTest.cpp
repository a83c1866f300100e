// DownloadFile and DownloadAndInstallPack against the download service on loopback, and the
// device-entry fallbacks.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/PackageRecord.h"
#include "sim/download/DownloadScript.h"
#include "tests/app/CatalogueWorld.h"

namespace catalogue_test {
namespace {

using namespace app;
using http_test::Pattern;
using http_test::ReadFile;

// kPkg is the type passed to DownloadFile in most tests here; the messages such a call posts carry
// 500 in their type field, as the expected lists below show.
constexpr int kPkg = DEF_TYPE_PACKAGE;

// Adds three helpers to CatalogueWorld, which supplies catalogue, service, dltemp, log, waits and
// TakeMessages. The helpers split what a call posts into result records and progress values so
// that each kind can be checked on its own.
class CatalogueDownload : public CatalogueWorld {
protected:
    // Downloads land under the catalogue's temporary folder; a partial download sits beside its
    // target with "_dl" appended, as in Target("f.bin_dl").
    std::string Target(const std::string& name) { return catalogue->TempPath(name); }
    // The records without the progress ones, and the progress values apart.
    static std::vector<Message> WithoutProgress(const std::vector<Message>& all) {
        std::vector<Message> out;
        for (const Message& m : all)
            if (m.code != DEF_MESS_DL_PROCESS)
                out.push_back(m);
        return out;
    }
    // A negative type or extra means any. Progress(messages) therefore takes every progress value,
    // while Progress(messages, 400, 0) keeps only those of the type-400 download whose extra is 0.
    static std::vector<int32_t> Progress(const std::vector<Message>& all, int32_t type = -1,
                                         int32_t extra = -1) {
        std::vector<int32_t> out;
        for (const Message& m : all)
            if (m.code == DEF_MESS_DL_PROCESS && (type < 0 || m.type == type) &&
                (extra < 0 || m.extra == extra))
                out.push_back(m.progress);
        return out;
    }
    // Values must rise strictly, so no percent is posted twice, and the last must be exactly 100.
    // ASSERT_FALSE returns only from this helper: an empty list fails the test but the caller
    // keeps running.
    static void ExpectRisingTo100(const std::vector<int32_t>& values) {
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.back(), 100);
        for (size_t i = 1; i < values.size(); ++i)
            EXPECT_LT(values[i - 1], values[i]) << "at " << i;
    }
};

// DownloadFile returns kDownloadOk without a request or a message in two cases. The first is a
// file already at the target whose bytes match the MD5 in either letter case, or with no MD5 to
// check. The second is any file in place when there is no URL, even if its MD5 differs.
TEST_F(CatalogueDownload, FileInPlaceWithItsMd5IsKeptWithoutRequestOrMessage) {
    std::string bytes = Pattern(5000);
    std::string md5 = Md5Of(bytes);
    std::string upper = md5;
    for (char& c : upper)
        c = static_cast<char>(toupper(c));
    struct Case {
        const char* name;
        std::string url;
        std::string md5;
    } cases[] = {
        {"same md5", FileUrl("f.bin"), md5},
        {"md5 in upper case", FileUrl("f.bin"), upper},
        {"no md5 to check", FileUrl("f.bin"), ""},
        {"no url to fetch from", "", "0123456789abcdef0123456789abcdef"},
    };
    // The folder must exist so that the file can be written before each call.
    std::filesystem::create_directories(dltemp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewritten in every round so that each case starts from the same bytes.
        http_test::WriteFile(Target("f.bin"), bytes);
        EXPECT_EQ(catalogue->DownloadFile(c.url, Target("f.bin"), c.md5, kPkg, 1), kDownloadOk);
        EXPECT_EQ(ReadFile(Target("f.bin")), bytes);
    }
    // Checked once after all four cases: none of them posted a message or reached the service.
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_TRUE(service.requests().empty());
}

// Stale bytes at the target are replaced. The new bytes go to "_dl" first and are then moved onto
// the target, so no "_dl" file is left afterwards.
TEST_F(CatalogueDownload, FileInPlaceWithOtherBytesIsFetchedAgain) {
    std::string bytes = Pattern(20000, 3);
    ServeFile("f.bin", bytes);
    std::filesystem::create_directories(dltemp);
    http_test::WriteFile(Target("f.bin"), "stale");
    EXPECT_EQ(catalogue->DownloadFile(FileUrl("f.bin"), Target("f.bin"), Md5Of(bytes), kPkg, 2),
              kDownloadOk);
    EXPECT_EQ(ReadFile(Target("f.bin")), bytes);
    EXPECT_FALSE(std::filesystem::exists(Target("f.bin_dl")));
    std::vector<Message> messages = TakeMessages();
    // Fields are code, error, type, progress and extra, the order of the log line "MESS code Type
    // type Process progress Error error"; extra echoes the last argument of DownloadFile, here 2.
    EXPECT_EQ(WithoutProgress(messages),
              (std::vector<Message>{{10301, 0, 500, 0, 2}, {10305, 0, 500, 0, 2}}));
    ExpectRisingTo100(Progress(messages));
}

// The check of the downloaded bytes compares an upper-case catalogue MD5 without regard to letter
// case, as SameMd5 below shows.
TEST_F(CatalogueDownload, UpperCaseMd5InTheCatalogueAcceptsTheRightBytes) {
    std::string bytes = Pattern(3000, 4);
    ServeFile("u.bin", bytes);
    std::string upper = Md5Of(bytes);
    for (char& c : upper)
        c = static_cast<char>(toupper(c));
    EXPECT_EQ(catalogue->DownloadFile(FileUrl("u.bin"), Target("u.bin"), upper, kPkg, 0),
              kDownloadOk);
    EXPECT_EQ(ReadFile(Target("u.bin")), bytes);
}

// With neither a URL nor a file in place, the call returns kDownloadNoSource. It posts a single
// 10107 record with error 900101 and type 400, which is the DEF_TYPE_SUPPORT_A345 passed in, and
// writes the same line to the log.
TEST_F(CatalogueDownload, NoUrlAndNoFileIsReportedAs900101) {
    EXPECT_EQ(catalogue->DownloadFile("", Target("none"), "", DEF_TYPE_SUPPORT_A345, 0),
              kDownloadNoSource);
    EXPECT_EQ(TakeMessages(), (std::vector<Message>{{10107, 900101, 400, 0, 0}}));
    EXPECT_TRUE(std::filesystem::is_directory(dltemp)); // made on the way
    EXPECT_TRUE(log->Has("MESS 10107 Type 400 Process 0 Error 900101"));
}

// With the served bytes corrupted, the MD5 check fails and the call returns kDownloadMd5Mismatch.
// Neither the target nor the partial file is kept, and 10107 with error 900103 follows 10301.
// Because nothing is left behind, the second call cannot resume from the bad bytes.
TEST_F(CatalogueDownload, WrongBytesAreRefusedAndTheirFileDeleted) {
    std::string bytes = Pattern(30000, 5);
    ServeFile("w.bin", bytes);
    service.AddFault("/w.bin", {sim::FaultKind::WrongBytes, 0, 1});
    EXPECT_EQ(catalogue->DownloadFile(FileUrl("w.bin"), Target("w.bin"), Md5Of(bytes), kPkg, 3),
              kDownloadMd5Mismatch);
    EXPECT_FALSE(std::filesystem::exists(Target("w.bin_dl")));
    EXPECT_FALSE(std::filesystem::exists(Target("w.bin")));
    std::vector<Message> messages = TakeMessages();
    EXPECT_EQ(WithoutProgress(messages),
              (std::vector<Message>{{10301, 0, 500, 0, 3}, {10107, 900103, 500, 0, 3}}));
    // The next call fetches the right bytes afresh.
    EXPECT_EQ(catalogue->DownloadFile(FileUrl("w.bin"), Target("w.bin"), Md5Of(bytes), kPkg, 3),
              kDownloadOk);
    EXPECT_EQ(ReadFile(Target("w.bin")), bytes);
}

// No route serves missing.bin, so the transfer fails with kDownloadTransferFailed and the same
// 900103 record; nothing appears at the target.
TEST_F(CatalogueDownload, FailedTransferIsReported900103) {
    EXPECT_EQ(catalogue->DownloadFile(FileUrl("missing.bin"), Target("m.bin"), "", kPkg, 1),
              kDownloadTransferFailed);
    EXPECT_EQ(TakeMessages(),
              (std::vector<Message>{{10301, 0, 500, 0, 1}, {10107, 900103, 500, 0, 1}}));
    EXPECT_FALSE(std::filesystem::exists(Target("m.bin")));
}

// The cut transfer keeps its 50000 bytes in "_dl". The second call asks only for the rest, with a
// Range header starting at that length. Three requests in all: the cut one, the retry that gets
// 500 in the same call, and the range request of the next call, hence requests[2].
TEST_F(CatalogueDownload, CutDownloadResumesInTheNextCall) {
    std::string bytes = Pattern(200000, 6);
    ServeFile("c.bin", bytes);
    // The first answer stops after 50000 bytes; every attempt after it in the same call fails.
    service.AddFault("/c.bin", {sim::FaultKind::CloseAfterBytes, 50000, 1});
    service.AddFault("/c.bin", {sim::FaultKind::Status, 500, 1});
    EXPECT_EQ(catalogue->DownloadFile(FileUrl("c.bin"), Target("c.bin"), Md5Of(bytes), kPkg, 0),
              kDownloadTransferFailed);
    EXPECT_EQ(ReadFile(Target("c.bin_dl")), bytes.substr(0, 50000));
    // waits records each back-off instead of sleeping, so the retry costs no real time.
    EXPECT_FALSE(waits.empty()); // it waited (recorded here) before trying again
    // Drops the first call's messages so that the checks below see only the second call.
    TakeMessages();

    EXPECT_EQ(catalogue->DownloadFile(FileUrl("c.bin"), Target("c.bin"), Md5Of(bytes), kPkg, 0),
              kDownloadOk);
    EXPECT_EQ(ReadFile(Target("c.bin")), bytes);
    EXPECT_FALSE(std::filesystem::exists(Target("c.bin_dl")));
    std::vector<std::string> requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[2].find("Range: bytes=50000-\r\n"), std::string::npos) << requests[2];
    EXPECT_NE(requests[2].find("User-Agent:zentastore Tarvo number\r\n"), std::string::npos);
    std::vector<Message> messages = TakeMessages();
    EXPECT_EQ(WithoutProgress(messages),
              (std::vector<Message>{{10301, 0, 500, 0, 0}, {10305, 0, 500, 0, 0}}));
    std::vector<int32_t> progress = Progress(messages);
    ExpectRisingTo100(progress);
    // 50000 of 200000 bytes is 25 percent, so the resumed call's first progress value is at least
    // 25.
    EXPECT_GE(progress.front(), 25); // counted from what the file already held
}

// A 50000-byte partial file cannot be a prefix of a 40000-byte file. The call logs that it does
// not fit, discards it and downloads the whole file, posting the same records as a fresh download.
TEST_F(CatalogueDownload, PartialFileLongerThanTheServedFileIsFetchedAfresh) {
    std::string bytes = Pattern(40000, 9);
    ServeFile("l.bin", bytes);
    std::filesystem::create_directories(dltemp);
    // Left by an earlier, longer version of the file: no range of the new one extends it.
    http_test::WriteFile(Target("l.bin_dl"), Pattern(50000, 10));
    EXPECT_EQ(catalogue->DownloadFile(FileUrl("l.bin"), Target("l.bin"), Md5Of(bytes), kPkg, 0),
              kDownloadOk);
    EXPECT_EQ(ReadFile(Target("l.bin")), bytes);
    EXPECT_FALSE(std::filesystem::exists(Target("l.bin_dl")));
    EXPECT_EQ(WithoutProgress(TakeMessages()),
              (std::vector<Message>{{10301, 0, 500, 0, 0}, {10305, 0, 500, 0, 0}}));
    EXPECT_TRUE(log->Has("DownloadFile " + Target("l.bin_dl") + " does not fit " +
                         FileUrl("l.bin") + ", fetched afresh"));
}

// Progress rises strictly, one value per whole percent, so at most the 101 values 0 through 100
// can appear, however many chunks arrive.
TEST_F(CatalogueDownload, ProgressIsPostedOncePerWholePercent) {
    std::string bytes = Pattern(3 << 20, 7);
    ServeFile("big.bin", bytes);
    EXPECT_EQ(catalogue->DownloadFile(FileUrl("big.bin"), Target("big.bin"), Md5Of(bytes), kPkg, 4),
              kDownloadOk);
    std::vector<int32_t> progress = Progress(TakeMessages());
    ExpectRisingTo100(progress);
    EXPECT_LE(progress.size(), 101u);
    EXPECT_GT(progress.size(), 50u); // 393 chunks of 8000 bytes pass most of the percents
}

// A non-empty folder at the target blocks the move, and the call returns kDownloadPlaceFailed with
// the 900103 record. The verified "_dl" file is kept, and "cannot place" goes to the log.
TEST_F(CatalogueDownload, FileThatCannotTakeTheTargetsPlaceIsNoSuccess) {
    std::string bytes = Pattern(4000, 8);
    ServeFile("d.bin", bytes);
    // A folder with something in it where the file should go: neither rename nor copy works.
    std::filesystem::create_directories(Target("d.bin") + "/inside");
    EXPECT_EQ(catalogue->DownloadFile(FileUrl("d.bin"), Target("d.bin"), Md5Of(bytes), kPkg, 1),
              kDownloadPlaceFailed);
    EXPECT_EQ(ReadFile(Target("d.bin_dl")), bytes); // kept for the next call
    EXPECT_EQ(WithoutProgress(TakeMessages()),
              (std::vector<Message>{{10301, 0, 500, 0, 1}, {10107, 900103, 500, 0, 1}}));
    EXPECT_TRUE(log->Has("DownloadFile cannot place " + Target("d.bin")));

    // With the way clear, the next call finds the whole file in "_dl" already (the server
    // answers its range with 416), checks it and puts it in place.
    std::filesystem::remove_all(Target("d.bin"));
    // No bytes are transferred this time, yet the records are those of a successful download:
    // 10301, then 10305 with extra 1.
    EXPECT_EQ(catalogue->DownloadFile(FileUrl("d.bin"), Target("d.bin"), Md5Of(bytes), kPkg, 1),
              kDownloadOk);
    EXPECT_EQ(ReadFile(Target("d.bin")), bytes);
    EXPECT_FALSE(std::filesystem::exists(Target("d.bin_dl")));
    EXPECT_EQ(WithoutProgress(TakeMessages()),
              (std::vector<Message>{{10301, 0, 500, 0, 1}, {10305, 0, 500, 0, 1}}));
}

// The percent is received times 100 over total, truncated and clamped to 0..100. It is 0 when
// total is zero or negative or received is negative. For example, 199 of 200 is 99.5, which
// truncates to 99. The case near 2^40 checks that large totals still truncate to 99.
TEST(DownloadPercent, TruncatedClampedAndZeroWhenTheTotalIsUnknown) {
    struct Case {
        int64_t received, total;
        int32_t percent;
    } cases[] = {
        {0, 100, 0},     {1, 100, 1},     {199, 200, 99},
        {200, 200, 100}, {300, 200, 100}, {50, 0, 0},
        {-5, 100, 0},    {5, -1, 0},      {(int64_t{1} << 40) - 1, int64_t{1} << 40, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadPercent(c.received, c.total), c.percent)
            << c.received << " of " << c.total;
}

// Lengths must match exactly, and letters compare without regard to case; two empty strings match,
// while an empty string and a non-empty one do not.
TEST(SameMd5, LettersInAnyCaseDigitsExactly) {
    EXPECT_TRUE(SameMd5("0a1b2c3d4e5f", "0A1B2C3D4E5F"));
    EXPECT_TRUE(SameMd5("", ""));
    EXPECT_FALSE(SameMd5("0a1b", "0a1c"));
    EXPECT_FALSE(SameMd5("0a1b", "0a1b0"));
    EXPECT_FALSE(SameMd5("", "0a"));
}

// Entries that name a pack, by slot, and the entry each kind gets.
TEST(FindDeviceEntry, FallbackTable) {
    struct Case {
        std::vector<int> named; // slots whose pack is set
        const char* kind;
        int expected; // slot, or -1 for none
    } cases[] = {
        {{kSlotIphone}, "iphone", kSlotIphone},
        {{kSlotIpad}, "iphone", -1}, // an iPad-only package is refused for an iPhone
        {{kSlotIpad}, "ipad", kSlotIpad},
        {{kSlotAll, kSlotIphone}, "iphone", kSlotIphone},
        {{kSlotAll}, "iphone", kSlotAll},
        {{kSlotAll}, "ipad", kSlotAll},
        {{kSlotEnt}, "iphone", kSlotEnt},
        {{kSlotEnt}, "ipod", kSlotEnt},
        {{kSlotEnt}, "ipad", -1},
        {{kSlotEnt}, "ent", kSlotEnt},
        {{kSlotAll, kSlotEnt}, "ent", kSlotEnt},
        {{kSlotAll, kSlotEnt}, "iphone", kSlotAll},
        {{kSlotIphone}, "watch", -1}, // another kind selects "all"
        {{kSlotAll}, "watch", kSlotAll},
        {{kSlotEnt}, "watch", kSlotEnt},
        {{kSlotIphone}, "iPhone", -1}, // names are compared exactly
        {{}, "all", -1},
    };
    // Each case names a pack in a fresh record's listed slots. The pointer FindDeviceEntry returns
    // is turned back into a slot index by subtracting entries. Read off the table: a kind's own
    // slot wins, then "all", then "ent". An iPad never takes "ent", and kinds that are unknown or
    // wrongly cased get only "all" or "ent".
    for (const Case& c : cases) {
        PackageRecord record;
        for (int slot : c.named)
            CopyRecordText(record.entries[slot].pack, "p" + std::to_string(slot));
        const DeviceEntry* entry = FindDeviceEntry(record, c.kind);
        int got = entry ? static_cast<int>(entry - record.entries) : -1;
        EXPECT_EQ(got, c.expected) << c.kind << " with " << c.named.size() << " named";
    }
}

// Serves six small files. The catalogue built from them has three packages: "one" for all devices,
// "pad" only for iPads, and "two" with iPhone and "ent" entries that both name two.deb.
class PackDownload : public CatalogueDownload {
protected:
    void SetUp() override {
        CatalogueDownload::SetUp();
        files = {{"a167", Pattern(1000, 11)},      {"a345", Pattern(1100, 12)},
                 {"entsupport", Pattern(900, 13)}, {"one.deb", Pattern(2000, 14)},
                 {"two.deb", Pattern(2100, 15)},   {"pad.deb", Pattern(1500, 16)}};
        for (const auto& [name, bytes] : files)
            ServeFile(name, bytes);
    }
    // One dlurl member whose MD5 is the real digest of the served bytes; the "{port}" in its URL
    // is replaced by the live port when the document is served.
    std::string Source(const std::string& key, const std::string& name) {
        return "\"" + key + R"(": {"url": "http://127.0.0.1:{port}/)" + name + R"(", "md5": ")" +
               Md5Of(files[name]) + "\"}";
    }
    // withEntSupport decides whether dlurl has an entsupport file. The query must succeed, and its
    // messages are dropped so that tests see only the pack run.
    void Load(bool withEntSupport) {
        std::string catalogueText =
            "{\"dlurl\": {" + Source("a167", "a167") + "," + Source("a345", "a345") + "," +
            (withEntSupport ? Source("entsupport", "entsupport") + "," : "") +
            Source("one.deb", "one.deb") + "," + Source("two.deb", "two.deb") + "," +
            Source("pad.deb", "pad.deb") + R"(},
            "install": [
              {"name": "one", "device": [{"name": "all", "pack": "one.deb"}]},
              {"name": "pad", "device": [{"name": "ipad", "pack": "pad.deb"}]},
              {"name": "two", "device": [{"name": "iphone", "pack": "two.deb"},
                                         {"name": "ent", "pack": "two.deb"}]}
            ]})";
        ServeCatalogue(catalogueText);
        ASSERT_EQ(Query(), 0);
        TakeMessages();
    }
    // Served name to bytes; also used for the MD5s in the catalogue and to check what was
    // downloaded.
    std::map<std::string, std::string> files;
};

// The support file comes first, with type 400 and extra 0. Then come the packages, with type 500
// and extra equal to their index in "install": "one" is 0 and "two" is 2. "pad" (index 1) has no
// entry an iPhone may take, and a167 is not fetched.
TEST_F(PackDownload, IphoneOnIos10GetsA345AndItsPackagesInOrder) {
    Load(true);
    PackDevice device{false, 0x0A0300, "iPhone"};
    ASSERT_EQ(catalogue->DownloadAndInstallPack(device), 0);
    std::vector<Message> messages = TakeMessages();
    EXPECT_EQ(WithoutProgress(messages), (std::vector<Message>{
                                             {10301, 0, 400, 0, 0},
                                             {10305, 0, 400, 0, 0},
                                             {10301, 0, 500, 0, 0},
                                             {10305, 0, 500, 0, 0},
                                             {10301, 0, 500, 0, 2},
                                             {10305, 0, 500, 0, 2},
                                         }));
    ExpectRisingTo100(Progress(messages, 400, 0));
    for (int32_t extra : {0, 2})
        ExpectRisingTo100(Progress(messages, kPkg, extra));
    for (const char* name : {"a345", "one.deb", "two.deb"})
        EXPECT_EQ(ReadFile(Target(name)), files[name]) << name;
    EXPECT_FALSE(std::filesystem::exists(Target("a167")));
    EXPECT_FALSE(std::filesystem::exists(Target("pad.deb")));
    // The log line of a package start appears once for each of the two packages fetched.
    EXPECT_EQ(log->Count("MESS 10301 Type 500 Process 0 Error 0"), 2u);

    // Everything in place: a second run fetches nothing and says nothing.
    size_t requests = service.requests().size();
    ASSERT_EQ(catalogue->DownloadAndInstallPack(device), 0);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(service.requests().size(), requests);
}

// Each case clears dltemp and builds a new catalogue so that nothing carries over. Only the first
// record, the support file's 10301 and its type, is checked. present comes from the map in key
// order, so the expected names are sorted before the comparison.
TEST_F(PackDownload, DeviceDecidesTheSupportFileAndThePackages) {
    struct Case {
        const char* name;
        bool withEntSupport;
        PackDevice device;
        std::vector<std::string> fetched;
        int32_t supportType;
    } cases[] = {
        {"iPad on iOS 5", true, {false, 0x050100, "iPad"}, {"a167", "one.deb", "pad.deb"}, 300},
        // No iPod entry and no "all" entry: the "ent" entry serves every kind but the iPad.
        {"iPod on iOS 6.0.0", true, {false, 0x060000, "iPod"}, {"a345", "one.deb", "two.deb"}, 400},
        {"enterprise", true, {true, 0x0B0000, "iPad"}, {"entsupport", "one.deb", "two.deb"}, 300},
        {"enterprise without its file",
         false,
         {true, 0x0B0000, "iPad"},
         {"a345", "one.deb", "two.deb"},
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dltemp);
        catalogue = MakeCatalogue();
        Load(c.withEntSupport);
        ASSERT_EQ(catalogue->DownloadAndInstallPack(c.device), 0);
        std::vector<Message> messages = WithoutProgress(TakeMessages());
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0], (Message{10301, 0, c.supportType, 0, 0}));
        std::vector<std::string> present;
        for (const auto& [name, bytes] : files)
            if (std::filesystem::exists(Target(name)))
                present.push_back(name);
        std::vector<std::string> expected = c.fetched;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(present, expected);
    }
}

// A 404 on two.deb, the second package fetched, ends the run with -1; the last record is 900103
// with extra 2.
TEST_F(PackDownload, FailingFileEndsTheRunWithMinusOne) {
    Load(true);
    service.AddFault("/two.deb", {sim::FaultKind::Status, 404, 1});
    EXPECT_EQ(catalogue->DownloadAndInstallPack({false, 0x0A0000, "iPhone"}), -1);
    EXPECT_EQ(WithoutProgress(TakeMessages()).back(), (Message{10107, 900103, 500, 0, 2}));

    // With a345 removed and failing, the run stops at the support file: only its two records are
    // posted and no package is tried.
    service.AddFault("/a345", {sim::FaultKind::Status, 404, 1});
    std::filesystem::remove(Target("a345"));
    EXPECT_EQ(catalogue->DownloadAndInstallPack({false, 0x0A0000, "iPhone"}), -1);
    EXPECT_EQ(WithoutProgress(TakeMessages()),
              (std::vector<Message>{{10301, 0, 400, 0, 0}, {10107, 900103, 400, 0, 0}}));
}

#ifdef VIGIL_SAMPLE_WORLD // only where the build makes the sample world
// The sample catalogue that the build writes into build/sim/world, served the way the demo
// serves it: every file it names downloads and passes its MD5 check.
TEST_F(CatalogueDownload, SampleWorldCataloguesItsFilesWithTheirRealDigests) {
    // The service serves files from the sample world folder and its catalogue gzip-compressed.
    // Each fixed file is downloaded under the last segment of its URL with type 100. The pack run
    // must then post no error-dialog message.
    std::string world = VIGIL_SAMPLE_WORLD;
    service.SetRoot(world);
    std::string error;
    ASSERT_TRUE(
        sim::LoadCatalogue(world + "/catalogue.json", sim::BodyForm::Gzip, false, service, error))
        << error;
    ASSERT_EQ(Query(), 0);
    EXPECT_TRUE(catalogue->driverDownloadAllowed());
    ASSERT_EQ(catalogue->GetPackageCount(), 2);
    for (int i = 0; i < kFixedFileCount; ++i) {
        FileSource file = catalogue->GetFixedFile(static_cast<FixedFile>(i));
        SCOPED_TRACE(file.url);
        ASSERT_FALSE(file.url.empty());
        std::string name = file.url.substr(file.url.rfind('/') + 1);
        EXPECT_EQ(catalogue->DownloadFile(file.url, Target(name), file.md5, 100, 0), kDownloadOk);
    }
    EXPECT_EQ(catalogue->DownloadAndInstallPack({false, 0x0A0000, "iPhone"}), 0);
    EXPECT_TRUE(std::filesystem::exists(Target("vigilsafe.deb")));
    EXPECT_TRUE(std::filesystem::exists(Target("vigilkeys.deb")));
    for (const Message& m : TakeMessages())
        EXPECT_NE(m.code, DEF_MESS_SHOWERRORDLG) << m.error;
}
#endif

} // namespace
} // namespace catalogue_test
