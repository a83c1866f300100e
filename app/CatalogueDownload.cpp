// The downloads of the catalogue: one file with its MD5 check, and the files a device needs.
#include <algorithm>
#include <memory>
#include <optional>

#include "app/Catalogue.h"
#include "app/GrowingFileMd5.h"
#include "app/WorkflowMessage.h"
#include "log/Log.h"
#include "platform/Files.h"
#include "platform/Md5.h"

namespace app {

namespace {

constexpr int kDownloadTimeoutMs = 10000;
constexpr int kDownloadAttempts = 5;
// This is version 6.0.0 packed as 6 x 65536. Devices at or above it get the a345 support file, and
// older ones get a167.
constexpr int32_t kVersion6 = 0x060000;

// State of one DownloadFile call, handed to the progress callback.
struct DownloadJob {
    int32_t type = 0;
    int32_t index = 0;
    // -1 is no percent at all, so the first written chunk always posts progress, even at 0%.
    int32_t lastPercent = -1;
    GrowingFileMd5* hasher = nullptr; // null when no MD5 is to be checked
};

// Only the chunk-written phase counts. The reported file bytes feed the hasher and become a
// percent that is posted only when the whole percent changes: for a 1000-byte file, chunks ending
// at 4 and 9 bytes both give 0, so progress is posted once.
int OnProgress(void* context, int phase, int64_t totalSize, int64_t fileBytes, int64_t, int64_t) {
    if (phase != http::kHttpPhaseChunkWritten)
        return 0;
    auto& job = *static_cast<DownloadJob*>(context);
    if (job.hasher)
        job.hasher->Grew(fileBytes);
    int32_t percent = DownloadPercent(fileBytes, totalSize);
    if (percent != job.lastPercent) {
        job.lastPercent = percent;
        PostWorkflowMessage(DEF_MESS_DL_PROCESS, 0, job.type, percent, job.index);
    }
    return 0;
}

// The conversion is ASCII only, so the result does not depend on the locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Puts the verified "_dl" file in the target's place: a rename, else a copy.
bool PlaceFile(const std::string& partial, const std::string& target) {
    // Any old target is deleted first, so whatever sits there afterwards is the verified file
    // alone.
    if (platform::PathExists(target))
        platform::DeleteFile(target);
    if (platform::MoveFile(partial, target))
        return true;
    // The copy is the fallback, and the "_dl" file is deleted only once the copy has succeeded.
    if (platform::CopyFile(partial, target, false)) {
        platform::DeleteFile(partial);
        return true;
    }
    // A half-written copy must not pass for the file; the "_dl" file stays for the next call.
    platform::DeleteFile(target);
    return false;
}

} // namespace

// 250 of 1000 gives 25, and 999 of 1000 gives 99.9, truncated to 99; more received than the total
// is held at 100. The arithmetic is done in double, so received x 100 cannot overflow int64_t.
int32_t DownloadPercent(int64_t received, int64_t total) {
    if (total <= 0 || received <= 0)
        return 0;
    double percent = static_cast<double>(received) * 100.0 / static_cast<double>(total);
    return static_cast<int32_t>(std::min(percent, 100.0));
}

bool SameMd5(std::string_view a, std::string_view b) {
    // Sizes are compared first, so a prefix never matches. Two empty texts are equal, so a caller
    // that must reject an empty digest checks for it itself.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

int Catalogue::DownloadFile(const std::string& url, const std::string& target,
                            const std::string& md5, int32_t type, int32_t index) {
    platform::CreateDirectory(tempFolder_);
    bool exists = platform::PathExists(target);
    // An existing file with no digest to check, or with no URL to fetch a replacement, is accepted
    // as it is.
    if (exists && (md5.empty() || url.empty()))
        return kDownloadOk;
    if (!exists && url.empty()) {
        PostWorkflowMessage(DEF_MESS_SHOWERRORDLG, kErrorDownloadNoSource, type, 0, index);
        return kDownloadNoSource;
    }
    // With both a URL and an MD5, an existing file is kept only when its digest matches; an
    // unreadable file gives an empty digest and is fetched again.
    if (exists) {
        std::string current = platform::FileMd5(target);
        if (!current.empty() && SameMd5(current, md5))
            return kDownloadOk;
    }

    PostWorkflowMessage(DEF_MESS_DL_BEGIN, 0, type, 0, index);
    std::string partial = target + "_dl";
    // The hasher is built on the "_dl" path and is fed the growing size by OnProgress, and its
    // Finish gives the digest checked after the transfer.
    std::optional<GrowingFileMd5> hasher;
    if (!md5.empty())
        hasher.emplace(partial);
    // job and info outlive both fetches, and the callback reaches job only through the void*
    // context.
    DownloadJob job{type, index, -1, hasher ? &*hasher : nullptr};
    http::HttpTransferInfo info;
    auto fetch = [&] {
        return http::HttpDownloadFile(url, partial, &info, &OnProgress, &job,
                                      std::string(kCatalogueUserAgent), kDownloadTimeoutMs,
                                      kDownloadAttempts, true, options_.downloadSleep);
    };
    int result = fetch();
    if (result != http::kHttpDownloadComplete && info.status == 416 &&
        platform::PathExists(partial)) {
        // No range extends the "_dl" file (it is longer than the file served now): kept, it
        // would fail every call from now on. It goes, and the file is fetched afresh once.
        logging::Log("DownloadFile %s does not fit %s, fetched afresh", partial.c_str(),
                     url.c_str());
        platform::DeleteFile(partial);
        // The old hasher has taken in bytes of the deleted file. A fresh hasher on the same path
        // replaces it, and job is pointed at the new one before the second fetch.
        if (hasher) {
            hasher.reset();
            hasher.emplace(partial);
            job.hasher = &*hasher;
        }
        result = fetch();
    }
    if (result != http::kHttpDownloadComplete) {
        PostWorkflowMessage(DEF_MESS_SHOWERRORDLG, kErrorDownloadFailed, type, 0, index);
        return kDownloadTransferFailed;
    }
    if (hasher) {
        std::string received = hasher->Finish();
        // On a mismatch the bytes are deleted instead of kept for resuming, since a later range
        // request would only extend the wrong data.
        if (!SameMd5(received, md5)) {
            logging::Log("DownloadFile MD5 %s of %s is not %s", received.c_str(), url.c_str(),
                         md5.c_str());
            platform::DeleteFile(partial);
            PostWorkflowMessage(DEF_MESS_SHOWERRORDLG, kErrorDownloadFailed, type, 0, index);
            return kDownloadMd5Mismatch;
        }
    }
    if (!PlaceFile(partial, target)) {
        logging::Log("DownloadFile cannot place %s", target.c_str());
        PostWorkflowMessage(DEF_MESS_SHOWERRORDLG, kErrorDownloadFailed, type, 0, index);
        return kDownloadPlaceFailed;
    }
    PostWorkflowMessage(DEF_MESS_DL_END, 0, type, 0, index);
    return kDownloadOk;
}

int Catalogue::DownloadAndInstallPack(const PackDevice& device) {
    FileSource ent = GetFixedFile(FixedFile::EntSupport);
    if (device.enterprise && !ent.url.empty()) {
        if (DownloadFile(ent.url, TempPath("entsupport"), ent.md5, DEF_TYPE_SUPPORT_A167, 0) != 0)
            return -1;
    } else {
        bool newer = device.packedVersion >= kVersion6;
        FileSource support = GetFixedFile(newer ? FixedFile::A345 : FixedFile::A167);
        if (DownloadFile(support.url, TempPath(newer ? "a345" : "a167"), support.md5,
                         newer ? DEF_TYPE_SUPPORT_A345 : DEF_TYPE_SUPPORT_A167, 0) != 0)
            return -1;
    }
    // Enterprise devices match package entries under the kind "ent". The kind is lower-cased, so
    // "iPhone" is looked up as "iphone".
    std::string kind = device.enterprise ? std::string("ent") : device.kind;
    std::transform(kind.begin(), kind.end(), kind.begin(), Lower);
    // A record is some 34 KB: one on the heap, reused for every package.
    auto record = std::make_unique<PackageRecord>();
    // The count is read again on every pass. If a query replaces the list during the loop, the
    // bound changes, and GetPackage's false for an index past the new end skips that index.
    for (int i = 0; i < GetPackageCount(); ++i) {
        if (!GetPackage(i, *record))
            continue;
        const DeviceEntry* entry = FindDeviceEntry(*record, kind);
        // An entry with an empty URL and no file in place fails inside DownloadFile. The first
        // failed download ends the whole run with -1, and the later packages are not downloaded.
        if (entry &&
            DownloadFile(entry->url, TempPath(entry->pack), entry->md5, DEF_TYPE_PACKAGE, i) != 0)
            return -1;
    }
    return 0;
}

} // namespace app
