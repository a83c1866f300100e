#pragma once
// The package catalogue of the vendor's download service and the downloads it names.
//
// One object holds what the catalogue query learnt (the fixed files, the driver flag, the
// packages and the news) and runs the downloads into the temporary folder. The workflow owns
// one; tests make their own with a URL and a folder of their choosing.
//
//   app::Catalogue catalogue;                 // VIGIL_VENDOR_URL, "dltemp" beside the program
//   catalogue.StartCatalogueQuery();          // worker thread; ends with DEF_MESS_QUERYURL_END
//   ... after 10121 with error 0 ...
//   app::PackageRecord record;
//   for (int i = 0; i < catalogue.GetPackageCount(); ++i)
//       if (catalogue.GetPackage(i, record)) ... app::FindDeviceEntry(record, "iphone") ...
//   catalogue.DownloadFile(url, catalogue.TempPath("TvSetup.exe"), md5, DEF_TYPE_SUITESETUP, 0);
//
// Thread rules: every public operation may be called from any thread. The package list, the
// news list and the fixed files each sit behind a lock of their own and are handed out as
// copies. DownloadFile keeps no state between calls, so downloads may run on several threads
// as long as they write different targets.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/PackageRecord.h"
#include "http/HttpDownloadFile.h"

namespace app {

// Path of the catalogue on the vendor's download service.
inline constexpr std::string_view kCataloguePath = "/Zidiz/debVigilsafe.dat";
// The setting naming the download service (scheme, host and port), and its default.
inline constexpr std::string_view kVendorUrlVariable = "VIGIL_VENDOR_URL";
inline constexpr std::string_view kDefaultVendorUrl = "http://download.vendor.invalid";
// User agent of every catalogue request and file download.
inline constexpr std::string_view kCatalogueUserAgent = "zentastore Tarvo number";

// The catalogue URL: VIGIL_VENDOR_URL (or the default), without a trailing '/', + the path.
std::string VendorCatalogueUrl();

// The files the catalogue names under fixed keys of "dlurl", in the order they are read.
enum class FixedFile : int { Install, A167, A345, Apple64, Apple32, EntSupport };
constexpr int kFixedFileCount = 6;
// "install", "a167", "a345", "apple64", "apple32", "entsupport".
std::string_view FixedFileKey(FixedFile file);

// A URL and the lower-case hexadecimal MD5 of what it serves (either may be empty).
struct FileSource {
    std::string url;
    std::string md5;
};

// Errors of DEF_MESS_QUERYURL_END.
constexpr int32_t kCatalogueLoaded = 0;
constexpr int32_t kCatalogueNotFound = -404;    // no reply with status 200
constexpr int32_t kCatalogueUnparseable = -110; // the reply is no catalogue

// Results of DownloadFile. Every failure has posted DEF_MESS_SHOWERRORDLG first.
constexpr int kDownloadOk = 0;
constexpr int kDownloadNoSource = 900101;     // no URL and no file in place
constexpr int kDownloadTransferFailed = -400; // 900103: the transfer failed ("_dl" kept)
constexpr int kDownloadMd5Mismatch = -5;      // 900103: wrong bytes ("_dl" deleted)
constexpr int kDownloadPlaceFailed = -6;      // 900103: the file could not take the target's
                                              // place ("_dl" kept)

// The percent of a download: received x 100 / total, truncated, within 0..100; 0 while the
// total is unknown (0).
int32_t DownloadPercent(int64_t received, int64_t total);
// Two hexadecimal MD5 texts are the same digest, whatever the case of their letters.
bool SameMd5(std::string_view a, std::string_view b);

struct CatalogueOptions {
    // The catalogue's URL; empty: VendorCatalogueUrl().
    std::string url;
    // Where downloads land; empty: "dltemp" beside the executable.
    std::string tempFolder;
    // Waits between the attempts of a file download; empty waits for real (tests record).
    http::HttpSleepFunction downloadSleep;
};

// What DownloadAndInstallPack needs of the device in hand.
struct PackDevice {
    bool enterprise = false;   // the "entmodel" marker is set
    int32_t packedVersion = 0; // major x 65536 + minor x 256 + patch
    std::string kind;          // the device kind as read ("iPhone", "iPad", ...), any case
};

class Catalogue {
public:
    explicit Catalogue(CatalogueOptions options = {});
    // Waits for a query that is still running.
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Runs QuaryDownloadURL on a worker thread; does nothing while a query runs.
    void StartCatalogueQuery();
    // Fetches and stores the catalogue unless it is loaded already or another query runs; ends
    // with DEF_MESS_QUERYURL_END (error kCatalogueLoaded, -NotFound or -Unparseable).
    void QuaryDownloadURL();
    bool queryRunning() const { return queryRunning_.load(); }

    // Set before DEF_MESS_QUERYURL_END with error 0 is posted.
    bool loaded() const { return loaded_.load(); }
    // "dlappdevice" was the string "1".
    bool driverDownloadAllowed() const { return driverAllowed_.load(); }
    FileSource GetFixedFile(FixedFile file) const;

    int GetPackageCount() const;
    // Copies the whole record when `index` is below the count; false otherwise.
    bool GetPackage(int index, PackageRecord& record) const;
    std::vector<NewsItem> GetNews() const;

    // Fetches `url` into `target` (through target + "_dl") unless a file with `md5` is there
    // already; posts 10301, 10303 (on each change of the whole percent) and 10305 with `type`
    // and extra = `index`, or 10107 with 900101 / 900103. Returns a kDownload* result.
    int DownloadFile(const std::string& url, const std::string& target, const std::string& md5,
                     int32_t type, int32_t index);
    // The support files for the device, then every package entry that suits its kind; 0 or -1.
    int DownloadAndInstallPack(const PackDevice& device);

    const std::string& tempFolder() const { return tempFolder_; }
    // tempFolder() + "/" + name.
    std::string TempPath(std::string_view name) const;

private:
    CatalogueOptions options_;
    std::string url_;
    std::string tempFolder_;

    // Written only by the query before it posts 10121; read by anyone.
    std::atomic<bool> loaded_{false};
    std::atomic<bool> driverAllowed_{false};

    // Guards fixed_: written by the query, read by the workflow threads.
    mutable std::mutex fixedLock_;
    FileSource fixed_[kFixedFileCount];
    // Guards packages_ (the package lock): the query replaces it, readers copy a record out.
    mutable std::mutex packageLock_;
    std::vector<std::unique_ptr<PackageRecord>> packages_;
    // Guards news_ (the news lock).
    mutable std::mutex newsLock_;
    std::vector<NewsItem> news_;

    // One query at a time: held for the whole of QuaryDownloadURL, so a direct call never runs
    // beside the worker thread.
    std::mutex queryLock_;
    // Guards starting and replacing queryThread_; queryRunning_ is set under it before the
    // thread starts and cleared by the thread as its last step.
    std::mutex startLock_;
    std::atomic<bool> queryRunning_{false};
    std::thread queryThread_; // joined before it is replaced and by the destructor
};

} // namespace app
