/*
 * Holds one catalogue object. The constructor fixes the catalogue URL and the download folder,
 * StartCatalogueQuery runs QuaryDownloadURL on a worker thread, and the getters hand out copies of
 * what the query stored. QuaryDownloadURL fetches the text with HttpGetText and parses it with
 * ReadCatalogueJson and ReadCatalogue. It then copies the result into members that each sit behind
 * their own lock, sets loaded_ and posts DEF_MESS_QUERYURL_END. startLock_ orders the start and
 * the join of queryThread_, queryLock_ keeps two queries from overlapping, and after a success
 * loaded_ turns every later query into a no-op.
 */
#include "app/Catalogue.h"

#include "app/CatalogueParse.h"
#include "app/CatalogueText.h"
#include "app/WorkflowMessage.h"
#include "log/Log.h"
#include "platform/Environment.h"
#include "platform/Module.h"

namespace app {

namespace {

// A failed fetch or parse gets exactly one more round; only after the second one is the failure
// posted.
constexpr int kQueryRounds = 2;

} // namespace

std::string VendorCatalogueUrl() {
    // value_or covers an unset variable, and the emptiness check below covers one that is set to
    // empty text; both end at the default.
    std::string base = platform::GetEnvironmentVariable(kVendorUrlVariable)
                           .value_or(std::string(kDefaultVendorUrl));
    if (base.empty())
        base = kDefaultVendorUrl;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + std::string(kCataloguePath);
}

std::string_view FixedFileKey(FixedFile file) {
    static constexpr std::string_view kKeys[kFixedFileCount] = {"install", "a167",    "a345",
                                                                "apple64", "apple32", "entsupport"};
    int index = static_cast<int>(file);
    // A value outside the enumerators, as from a cast of a wrong integer, gives an empty key
    // instead of reading past the table.
    return index >= 0 && index < kFixedFileCount ? kKeys[index] : std::string_view();
}

Catalogue::Catalogue(CatalogueOptions options) : options_(std::move(options)) {
    url_ = options_.url.empty() ? VendorCatalogueUrl() : options_.url;
    tempFolder_ = options_.tempFolder.empty() ? platform::GetExecutableDir() + "/dltemp"
                                              : options_.tempFolder;
}

Catalogue::~Catalogue() {
    // Taking startLock_ waits out a StartCatalogueQuery in progress, so the thread is not replaced
    // during the join, which then blocks until the running query ends.
    std::lock_guard<std::mutex> guard(startLock_);
    if (queryThread_.joinable())
        queryThread_.join();
}

std::string Catalogue::TempPath(std::string_view name) const {
    return tempFolder_ + "/" + std::string(name);
}

void Catalogue::StartCatalogueQuery() {
    std::lock_guard<std::mutex> guard(startLock_);
    // The flag is tested under startLock_, so two callers cannot both pass the test and start two
    // threads.
    if (queryRunning_.load()) {
        logging::Log("QuaryDownloadURL is running already");
        return;
    }
    // The last query has ended (it cleared the flag as its last step): joining is immediate.
    if (queryThread_.joinable())
        queryThread_.join();
    // The flag is set before the thread exists, so a start right after this one sees a running
    // query even if the thread has not been scheduled yet.
    queryRunning_.store(true);
    queryThread_ = std::thread([this] {
        QuaryDownloadURL();
        // The flag is cleared only after QuaryDownloadURL has returned, so a later start that sees
        // it false joins a thread that is already at its end.
        queryRunning_.store(false);
    });
}

void Catalogue::QuaryDownloadURL() {
    // With try_to_lock a second query, whether direct or from the worker, returns at once instead
    // of waiting and then fetching again.
    std::unique_lock<std::mutex> one(queryLock_, std::try_to_lock);
    if (!one.owns_lock() || loaded_.load())
        return;
    int status = -1;
    std::string errors;
    Json::Value root;
    bool parsed = false;
    for (int round = 0; round < kQueryRounds && !parsed; ++round) {
        logging::Log("QuaryDownloadURL %s", url_.c_str());
        std::string text;
        status = HttpGetText(url_, text);
        // status keeps the last round's value, which picks the message below: a first round of 503
        // and then a 200 that does not parse posts kCatalogueUnparseable.
        parsed = status == 200 && ReadCatalogueJson(text, root, errors);
    }
    if (!parsed) {
        // The reason is logged before the message goes out, so the log tells it before anyone
        // reacts to the message.
        if (status != 200) {
            logging::Log("QuaryDownloadURL %s Not found User Loacl Model", url_.c_str());
            PostWorkflowMessage(DEF_MESS_QUERYURL_END, kCatalogueNotFound, 0, 0, 0);
        } else {
            logging::Log("patch parse error %s!!!", errors.c_str());
            PostWorkflowMessage(DEF_MESS_QUERYURL_END, kCatalogueUnparseable, 0, 0, 0);
        }
        return;
    }

    CatalogueContent content;
    ReadCatalogue(root, content);
    // The driver flag and the fixed files are replaced on every success. The package and news
    // lists are replaced only when the reply held their arrays and otherwise stay as they were.
    driverAllowed_.store(content.driverAllowed);
    {
        std::lock_guard<std::mutex> guard(fixedLock_);
        for (int i = 0; i < kFixedFileCount; ++i)
            fixed_[i] = content.fixed[i];
    }
    if (content.hasPackages) {
        std::lock_guard<std::mutex> guard(packageLock_);
        packages_ = std::move(content.packages);
    }
    if (content.hasNews) {
        std::lock_guard<std::mutex> guard(newsLock_);
        news_ = std::move(content.news);
    }
    logging::Log("QuaryDownloadURL %s Success", url_.c_str());
    // Loaded before the message goes out, so whoever reacts to it sees the catalogue.
    loaded_.store(true);
    PostWorkflowMessage(DEF_MESS_QUERYURL_END, kCatalogueLoaded, 0, 0, 0);
}

FileSource Catalogue::GetFixedFile(FixedFile file) const {
    int index = static_cast<int>(file);
    // The range is checked before the lock is taken, and a bad index gives an empty FileSource.
    if (index < 0 || index >= kFixedFileCount)
        return {};
    std::lock_guard<std::mutex> guard(fixedLock_);
    return fixed_[index];
}

int Catalogue::GetPackageCount() const {
    std::lock_guard<std::mutex> guard(packageLock_);
    return static_cast<int>(packages_.size());
}

bool Catalogue::GetPackage(int index, PackageRecord& record) const {
    std::lock_guard<std::mutex> guard(packageLock_);
    if (index < 0 || static_cast<size_t>(index) >= packages_.size())
        return false;
    // The record is copied out under the lock, so the caller's copy stays whole even when a query
    // replaces packages_ afterwards.
    record = *packages_[static_cast<size_t>(index)];
    return true;
}

std::vector<NewsItem> Catalogue::GetNews() const {
    std::lock_guard<std::mutex> guard(newsLock_);
    // The list is returned as a copy made under the lock, so the caller can keep it without
    // holding newsLock_.
    return news_;
}

} // namespace app
