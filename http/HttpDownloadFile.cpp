#include "http/HttpDownloadFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "http/HttpClient.h"
#include "http/HttpHeader.h"
#include "http/HttpRequest.h"
#include "http/HttpResponse.h"
#include "log/Log.h"
#include "platform/Clock.h"

namespace http {

namespace {

constexpr uint32_t kWaitStepMs = 300;
constexpr int kRangeRetries = 30;
constexpr size_t kCompleteCheckBytes = 3000;

std::string Decimal(int64_t value) {
    return std::to_string(value);
}

// The whole download: the state kept across attempts and the steps of one attempt.
class Download {
public:
    Download(const std::string& url, const std::string& localPath, HttpTransferInfo* info,
             HttpProgressCallback callback, void* context, const std::string& userAgent,
             int timeoutMs, int maxAttempts, bool allowRangeRetries, const HttpSleepFunction& sleep)
        : url_(url), localPath_(localPath), info_(info), callback_(callback), context_(context),
          userAgent_(userAgent), timeoutMs_(timeoutMs), maxAttempts_(maxAttempts),
          allowRangeRetries_(allowRangeRetries), sleep_(sleep) {}

    ~Download() { CloseFile(); }

    // The attempt loop; the result of the last attempt.
    int Run();

private:
    // How the receive phase of an attempt ended.
    enum class Phase { Ended, WriteError, Leave };

    // One attempt; true when the loop is to be left.
    bool Attempt();
    // The end of an attempt whose receive phase did not leave the loop; true to leave it.
    bool Finish(HttpClient& client, Phase phase);

    Phase Receive(HttpClient& client);
    Phase FirstChunk(std::string_view chunk, bool& wantBody, std::string_view& body);
    Phase Write(std::string_view bytes);
    bool Complete() const { return totalSize_ >= 0 && fileBytes_ >= totalSize_; }
    int64_t ReportedTotal() const { return totalSize_ >= 0 ? totalSize_ : 0; }
    bool FileWasComplete(HttpClient& client, bool& receivedData);
    bool Wait();
    void CloseFile();

    // Arguments.
    std::string url_;
    const std::string& localPath_;
    HttpTransferInfo* info_;
    HttpProgressCallback callback_;
    void* context_;
    const std::string& userAgent_;
    int timeoutMs_;
    int maxAttempts_;
    bool allowRangeRetries_;
    const HttpSleepFunction& sleep_;

    // Across attempts.
    int64_t totalSize_ = -1;
    int lastStatus_ = 0;
    uint8_t redirected_ = 0;
    int retTest_ = 0;
    int sendErrors_ = 0; // "liSendError"
    int extra_ = 0;
    int redirectsFollowed_ = 0;
    int result_ = kHttpDownloadFailed;

    // Within an attempt.
    FILE* file_ = nullptr;
    int64_t fileBytes_ = 0;
    int64_t attemptBytes_ = 0;
    bool rangeAsked_ = false;
};

int Download::Run() {
    bool left = false;
    while (!left && retTest_ < maxAttempts_ + extra_ && sendErrors_ < maxAttempts_) {
        left = Attempt();
        if (!left)
            ++retTest_;
    }
    if (!left && sendErrors_ >= maxAttempts_)
        logging::Log("liSendError >= aiMaxRetTest Exit %s", url_.c_str());
    return result_;
}

bool Download::Attempt() {
    result_ = kHttpDownloadFailed;
    // Appending keeps what earlier calls received; its length is where this attempt resumes.
    file_ = fopen(localPath_.c_str(), "ab");
    if (!file_) {
        result_ = kHttpDownloadFileError;
        return true;
    }
    // Unbuffered: every chunk reaches the file at once, so its growth is known per write.
    setvbuf(file_, nullptr, _IONBF, 0);
    fseeko(file_, 0, SEEK_END);
    fileBytes_ = ftello(file_);
    rangeAsked_ = fileBytes_ > 0;

    HttpUrl target;
    target.Set(url_);
    HttpClient client(target);
    client.SetTimeout(timeoutMs_);
    client.SetUserAgent(userAgent_);
    bool sent;
    if (!rangeAsked_) {
        sent = client.SendGet();
    } else {
        sent = client.SendGetRange(fileBytes_, -1);
        logging::Log("sendGetRange %s->", Decimal(fileBytes_).c_str());
    }
    if (info_) {
        info_->redirected = redirected_;
        if (redirected_) {
            info_->finalUrl = url_;
            info_->redirectedServerAddress = client.serverAddress();
        } else {
            info_->serverAddress = client.serverAddress();
        }
    }
    logging::Log("Socket IP %s", client.serverAddress().c_str());

    Phase phase = Phase::Ended;
    if (!sent) {
        ++sendErrors_;
        logging::Log("liSendError Error %s", url_.c_str());
        logging::Log("receiveGetBuff Error receivedBytes=%s %s", "0", url_.c_str());
    } else {
        sendErrors_ = 0;
        attemptBytes_ = 0;
        phase = Receive(client);
    }
    bool left = phase == Phase::Leave || Finish(client, phase);
    client.Close();
    CloseFile();
    return left;
}

bool Download::Finish(HttpClient& client, Phase phase) {
    if (Complete()) {
        result_ = kHttpDownloadComplete;
        return true;
    }
    if (result_ == kHttpDownloadComplete)
        result_ = kHttpDownloadFailed;
    bool receivedData = false;
    if (lastStatus_ == 416) {
        if (totalSize_ >= 0)
            return true;
        if (FileWasComplete(client, receivedData)) {
            result_ = kHttpDownloadComplete;
            return true;
        }
    }
    if (lastStatus_ >= 400) {
        result_ = kHttpDownloadFailed;
        return true;
    }
    if (phase != Phase::WriteError && !receivedData && !Wait()) {
        result_ = kHttpDownloadCancelled;
        return true;
    }
    return false;
}

Download::Phase Download::Receive(HttpClient& client) {
    bool first = true;
    for (;;) {
        // The header is looked for in the first chunk; the body then comes in whole blocks.
        int64_t got = first ? client.Receive() : client.ReceiveBlock();
        if (got <= 0) {
            logging::Log("receiveGetBuff Error receivedBytes=%s %s", Decimal(attemptBytes_).c_str(),
                         url_.c_str());
            return Phase::Ended;
        }
        std::string_view body = client.received();
        if (first) {
            first = false;
            bool wantBody = false;
            Phase ended = FirstChunk(body, wantBody, body);
            if (!wantBody)
                return ended;
            if (body.empty()) {
                logging::Log("Send Get Only Head !!!");
                continue;
            }
        }
        Phase written = Write(body);
        if (written != Phase::Ended || Complete())
            return written == Phase::Ended ? Phase::Leave : written;
    }
}

Download::Phase Download::FirstChunk(std::string_view chunk, bool& wantBody,
                                     std::string_view& body) {
    std::optional<HttpResponse> response = SplitHttpResponse(chunk);
    if (!response) {
        logging::Log("GetHeadStatus Error %s", url_.c_str());
        return Phase::Ended;
    }
    int status = response->status;
    lastStatus_ = status;
    if (info_)
        info_->status = status;
    logging::Log("FileTransState=%d lbSetRange=%d", status, rangeAsked_ ? 1 : 0);
    std::string_view header = response->header;
    if (!(status == 206 || (status == 200 && !rangeAsked_)))
        logging::Log("FILETrans Buff \n%s %s", url_.c_str(), std::string(header).c_str());
    body = response->body;
    if (status == 206) {
        int64_t total = HttpContentRangeTotal(header);
        if (total < 0) {
            logging::Log("Error RangeSize < 0");
            // Content-Length of a 206 counts the bytes from the offset on, not the whole file.
            int64_t length = response->contentLength;
            total = length < 0 ? -1 : fileBytes_ + length;
        }
        if (total < 0) {
            totalSize_ = -1;
            logging::Log("206 Size Error %s", url_.c_str());
            return Phase::Ended;
        }
        totalSize_ = total;
        logging::Log("Total Size %s", Decimal(totalSize_).c_str());
        wantBody = true;
    } else if (status == 200) {
        int64_t length = response->contentLength;
        if (length < 0) {
            logging::Log("GetHeadContentLength Error %s", url_.c_str());
            return Phase::Ended;
        }
        totalSize_ = length;
        logging::Log("Total Size %s", Decimal(totalSize_).c_str());
        if (rangeAsked_) {
            if (allowRangeRetries_)
                extra_ = kRangeRetries;
            logging::Log("SetRange Range Error = %s SetRange=%d State=%d", url_.c_str(), 1, status);
            return Phase::Ended;
        }
        wantBody = true;
    } else if (status == 416) {
        totalSize_ = -1;
        logging::Log("GetHeadStatus 416 %s", url_.c_str());
    } else if (status >= 300 && status <= 399) {
        // A redirect starts the count of attempts afresh, but only as often as attempts are
        // allowed and only towards a target that parses: a loop of redirects still ends.
        const std::optional<std::string>& target = response->redirectTarget;
        if (target && redirectsFollowed_ < maxAttempts_ && FollowRedirect(url_, *target)) {
            ++redirectsFollowed_;
            retTest_ = 0;
            redirected_ = 1;
        }
        logging::Log("3XX Change To  %s", url_.c_str());
    } else if (status < 300) {
        wantBody = true;
    }
    return Phase::Ended;
}

Download::Phase Download::Write(std::string_view bytes) {
    // What one receive brought goes to the file in one write (unbuffered, so the count fwrite
    // returns is what reached the file); the progress callback still sees it chunk by chunk. A
    // callback that cancels after an early chunk has the file cut back to the bytes it was told
    // of, so a cancelled file holds exactly what was reported.
    size_t written = fwrite(bytes.data(), 1, bytes.size(), file_);
    if (written != bytes.size()) {
        logging::Log("Write File Error !!!");
        result_ = kHttpDownloadFileError;
        extra_ = 0;
        return Phase::WriteError;
    }
    retTest_ = 0;
    while (!bytes.empty()) {
        int64_t count = static_cast<int64_t>(std::min(bytes.size(), HttpClient::kChunkBytes));
        bytes.remove_prefix(static_cast<size_t>(count));
        fileBytes_ += count;
        attemptBytes_ += count;
        if (callback_ && callback_(context_, kHttpPhaseChunkWritten, ReportedTotal(), fileBytes_,
                                   attemptBytes_, count) < 0) {
            result_ = kHttpDownloadCancelled;
            if (!bytes.empty()) {
                std::error_code
                    ignored; // a file that cannot be cut keeps correct bytes past the end
                std::filesystem::resize_file(localPath_, static_cast<uintmax_t>(fileBytes_),
                                             ignored);
            }
            return Phase::Leave;
        }
    }
    if (Complete())
        result_ = kHttpDownloadComplete;
    return Phase::Ended;
}

// After a 416 with no known size: asks for the whole file on a new connection and judges from
// its header whether the local file is that file already.
bool Download::FileWasComplete(HttpClient& client, bool& receivedData) {
    client.Close();
    if (!client.SendGet())
        return false;
    int64_t got = client.Receive(kCompleteCheckBytes);
    if (got <= 0)
        return false;
    receivedData = true;
    std::optional<HttpResponse> response = SplitHttpResponse(client.received());
    if (!response || response->status != 200)
        return false;
    // Equal, not at least: a local file longer than the server's is not that file.
    return response->contentLength >= 0 && fileBytes_ == response->contentLength;
}

// Waits (retTest + 1) x 3 steps of 300 ms, asking the callback before each; false on cancel.
bool Download::Wait() {
    int steps = (retTest_ + 1) * 3;
    for (int i = 0; i < steps; ++i) {
        if (callback_ &&
            callback_(context_, kHttpPhaseWaiting, ReportedTotal(), fileBytes_, 0, 0) < 0)
            return false;
        if (sleep_)
            sleep_(kWaitStepMs);
        else
            platform::Sleep(kWaitStepMs);
    }
    logging::Log("RetTest=%d liSendError=%d  %s", retTest_, sendErrors_, url_.c_str());
    return true;
}

void Download::CloseFile() {
    if (file_)
        fclose(file_);
    file_ = nullptr;
}

} // namespace

int HttpDownloadFile(const std::string& url, const std::string& localPath, HttpTransferInfo* info,
                     HttpProgressCallback callback, void* context, const std::string& userAgent,
                     int timeoutMs, int maxAttempts, bool allowRangeRetries,
                     const HttpSleepFunction& sleep) {
    Download download(url, localPath, info, callback, context, userAgent, timeoutMs, maxAttempts,
                      allowRangeRetries, sleep);
    return download.Run();
}

} // namespace http
