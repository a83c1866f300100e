#pragma once
// Downloading one URL into one local file: resumes from what is already on disk with a ranged
// request, follows redirects, retries with growing pauses, reports progress to a callback that
// can cancel, and leaves a detailed trail in the diagnostic log.
#include <cstdint>
#include <functional>
#include <string>

namespace http {

// Filled by the download, fields in this order.
struct HttpTransferInfo {
    int32_t status = 0;                  // the last HTTP status parsed
    std::string serverAddress;           // dotted address while no redirect happened
    uint8_t redirected = 0;              // 1 once a 3XX was followed
    std::string redirectedServerAddress; // dotted address after a redirect
    std::string finalUrl;                // the URL after redirects
};

// Phases of the progress callback.
constexpr int kHttpPhaseChunkWritten = 0;
constexpr int kHttpPhaseWaiting = 1;

// (context, phase, total size or 0 when unknown, bytes now in the file with the resume offset,
// bytes written in this attempt, bytes of the chunk just written); in the waiting phase the last
// two are 0. A negative return cancels the download. The bytes of one receive reach the file in one
// write and are then reported in chunks of at most 8000 bytes; a cancel in the middle of them cuts
// the file back to the bytes reported.
using HttpProgressCallback = int (*)(void* context, int phase, int64_t totalSize, int64_t fileBytes,
                                     int64_t attemptBytes, int64_t chunkBytes);

// Waits the given milliseconds between attempts; tests pass one that only records.
using HttpSleepFunction = std::function<void(uint32_t milliseconds)>;

// Results.
constexpr int kHttpDownloadComplete = 0;
constexpr int kHttpDownloadFailed = -1;
constexpr int kHttpDownloadFileError = -2;
constexpr int kHttpDownloadCancelled = -3;

// `maxAttempts` bounds attempts without progress and consecutive attempts whose request could not
// be sent; `allowRangeRetries` grants 30 more attempts when the server ignores the range. The
// partial file is never truncated or deleted. An empty `sleep` waits for real.
int HttpDownloadFile(const std::string& url, const std::string& localPath, HttpTransferInfo* info,
                     HttpProgressCallback callback, void* context, const std::string& userAgent,
                     int timeoutMs, int maxAttempts, bool allowRangeRetries,
                     const HttpSleepFunction& sleep = {});

} // namespace http
