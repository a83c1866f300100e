/*
 * Drives HttpDownloadFile against the simulated download service, which serves a 300000-byte
 * patterned file from one temporary folder to a path in another. The fixture records every
 * progress callback, every pause the download asks for (recorded instead of slept, so no test
 * really waits), the captured log and the service's requests. Cases cover fresh and resumed
 * downloads, the 416 answer for a file already complete, servers that ignore ranges, drop the
 * connection, stall or send broken headers, redirects, HTTP errors, cancellation from the callback
 * and local file failures, checked through return codes, file contents, request headers and log
 * lines.
 */
#include <filesystem>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

#include "http/HttpDownloadFile.h"
#include "platform/Process.h"
#include "sim/download/DownloadService.h"
#include "tests/http/TestSupport.h"

namespace http {
namespace {

using http_test::ReadFile;
using http_test::WriteFile;

// The five arguments of one progress call, kept in call order.
struct ProgressCall {
    int phase;
    int64_t total;
    int64_t fileBytes;
    int64_t attemptBytes;
    int64_t chunkBytes;
};

// Records every progress call; returns `answer` from the call numbered `cancelAt` on.
struct Progress {
    std::vector<ProgressCall> calls;
    // SIZE_MAX never cancels; 0 cancels on the first call, 2 on the third.
    size_t cancelAt = SIZE_MAX;

    static int Callback(void* context, int phase, int64_t total, int64_t fileBytes,
                        int64_t attemptBytes, int64_t chunkBytes) {
        auto* self = static_cast<Progress*>(context);
        self->calls.push_back({phase, total, fileBytes, attemptBytes, chunkBytes});
        // The call is recorded before the check, so calls.size() counts it: with cancelAt 2, the
        // third call makes the size 3 > 2 and answers -1.
        return self->calls.size() > self->cancelAt ? -1 : 0;
    }

    size_t Count(int phase) const {
        return static_cast<size_t>(std::count_if(
            calls.begin(), calls.end(), [&](const ProgressCall& c) { return c.phase == phase; }));
    }
};

class HttpDownloadFileTest : public ::testing::Test {
protected:
    // Many times the 8000-byte chunk limit, so a download makes many progress calls.
    static constexpr size_t kFileBytes = 300000;

    void SetUp() override {
        content_ = http_test::Pattern(kFileBytes);
        WriteFile(served_.File("f.bin"), content_);
        service_.SetRoot(served_.path());
        ASSERT_TRUE(service_.Start());
        local_ = local_folder_.File("f.bin");
    }

    // Defaults: three attempts, no range retries and a 5 s timeout; each pause is recorded in
    // sleeps_ rather than slept.
    int Download(const std::string& path, int maxAttempts = 3, bool rangeRetries = false,
                 int timeoutMs = 5000) {
        return HttpDownloadFile(service_.Url(path), local_, &info_, &Progress::Callback, &progress_,
                                "Agent", timeoutMs, maxAttempts, rangeRetries,
                                [this](uint32_t ms) { sleeps_.push_back(ms); });
    }

    // Milliseconds waited after each attempt: the recorded 300 ms steps, cut at the log's
    // "RetTest=" lines that close each wait.
    std::vector<uint32_t> PausesMs() const {
        std::vector<uint32_t> pauses;
        size_t at = 0;
        for (const std::string& line : log_.Lines()) {
            if (line.rfind("RetTest=", 0) != 0)
                continue;
            // Pause n (counting from 1) takes n*3 recorded steps; with 300 ms steps that gives
            // 900, 1800, 2700 ms.
            size_t steps = (pauses.size() + 1) * 3;
            pauses.push_back(0);
            for (size_t k = 0; k < steps && at < sleeps_.size(); ++k)
                pauses.back() += sleeps_[at++];
        }
        // Every recorded step must fall inside some closed wait.
        EXPECT_EQ(at, sleeps_.size());
        return pauses;
    }

    // One entry per request in request order, "" where the header is missing, and each found
    // header line is cut before its CR LF.
    std::vector<std::string> RequestLines(const char* header) const {
        std::vector<std::string> lines;
        for (const std::string& r : service_.requests()) {
            size_t at = r.find(header);
            lines.push_back(at == std::string::npos ? "" : r.substr(at, r.find("\r\n", at) - at));
        }
        return lines;
    }

    http_test::TempFolder served_;
    http_test::TempFolder local_folder_;
    http_test::LogCapture log_;
    sim::DownloadService service_;
    std::string content_;
    std::string local_;
    HttpTransferInfo info_;
    Progress progress_;
    std::vector<uint32_t> sleeps_;
};

TEST_F(HttpDownloadFileTest, FreshDownloadIsIdenticalAndReportsProgress) {
    ASSERT_EQ(Download("/f.bin"), kHttpDownloadComplete);
    EXPECT_EQ(ReadFile(local_), content_);
    EXPECT_EQ(info_.status, 200);
    EXPECT_EQ(info_.serverAddress, "127.0.0.1");
    EXPECT_EQ(info_.redirected, 0);
    EXPECT_TRUE(sleeps_.empty());
    ASSERT_FALSE(progress_.calls.empty());
    int64_t sum = 0;
    // With no earlier file, fileBytes and attemptBytes both equal the running sum of chunk sizes,
    // and every call reports the total size.
    for (const ProgressCall& c : progress_.calls) {
        sum += c.chunkBytes;
        EXPECT_EQ(c.phase, kHttpPhaseChunkWritten);
        EXPECT_EQ(c.total, static_cast<int64_t>(kFileBytes));
        EXPECT_EQ(c.fileBytes, sum);
        EXPECT_EQ(c.attemptBytes, sum);
        EXPECT_LE(c.chunkBytes, 8000);
    }
    EXPECT_EQ(sum, static_cast<int64_t>(kFileBytes));
    EXPECT_EQ(service_.requests(),
              std::vector<std::string>{"GET /f.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
                                       "User-Agent:Agent\r\n\r\n"});
    EXPECT_TRUE(log_.Has("Socket IP 127.0.0.1"));
    EXPECT_TRUE(log_.Has("FileTransState=200 lbSetRange=0"));
    EXPECT_TRUE(log_.Has("Total Size 300000"));
}

TEST_F(HttpDownloadFileTest, CutDownloadResumesToAnIdenticalFile) {
    // The connection drops after 123457 bytes; the second request asks for the rest from that
    // offset and gets 206.
    service_.AddFault("/f.bin", {sim::FaultKind::CloseAfterBytes, 123457});
    ASSERT_EQ(Download("/f.bin"), kHttpDownloadComplete);
    EXPECT_EQ(ReadFile(local_), content_);
    EXPECT_EQ(info_.status, 206);
    EXPECT_EQ(RequestLines("Range"), (std::vector<std::string>{"", "Range: bytes=123457-"}));
    EXPECT_TRUE(log_.Has("receiveGetBuff Error receivedBytes=123457 " + service_.Url("/f.bin")));
    EXPECT_TRUE(log_.Has("sendGetRange 123457->"));
    EXPECT_TRUE(log_.Has("FileTransState=206 lbSetRange=1"));
    EXPECT_TRUE(log_.Has("RetTest=0 liSendError=0  " + service_.Url("/f.bin")));
    // One wait between the two attempts: three 300 ms steps, 900 ms.
    EXPECT_EQ(PausesMs(), std::vector<uint32_t>{900});
    // The second attempt counts its own bytes; the file's count goes on from the offset.
    const ProgressCall& last = progress_.calls.back();
    EXPECT_EQ(last.fileBytes, static_cast<int64_t>(kFileBytes));
    // 300000 - 123457 = 176543 bytes came in the second attempt.
    EXPECT_EQ(last.attemptBytes, static_cast<int64_t>(kFileBytes - 123457));
}

TEST_F(HttpDownloadFileTest, ResumesWhatAnEarlierCallLeft) {
    // A 1000-byte start left in place makes the very first request a ranged one.
    WriteFile(local_, content_.substr(0, 1000));
    ASSERT_EQ(Download("/f.bin"), kHttpDownloadComplete);
    EXPECT_EQ(ReadFile(local_), content_);
    EXPECT_EQ(service_.requests(),
              std::vector<std::string>{"GET /f.bin HTTP/1.1\r\nAccept: */*\r\nUser-Agent:Agent\r\n"
                                       "Host: 127.0.0.1\r\nRange: bytes=1000-\r\n\r\n"});
    // The first call's fileBytes minus its chunk is the offset the download started from.
    EXPECT_EQ(progress_.calls.front().fileBytes - progress_.calls.front().chunkBytes, 1000);
}

TEST_F(HttpDownloadFileTest, CompleteFileGets416ThenAPlainCheckAndNothingIsWritten) {
    // Asking for bytes from 300000 of a 300000-byte file gets 416; a second, plain GET then
    // confirms the size, and no chunk is written and no pause made.
    WriteFile(local_, content_);
    ASSERT_EQ(Download("/f.bin"), kHttpDownloadComplete);
    EXPECT_EQ(ReadFile(local_), content_);
    EXPECT_EQ(progress_.Count(kHttpPhaseChunkWritten), 0u);
    EXPECT_EQ(RequestLines("GET"), (std::vector<std::string>(2, "GET /f.bin HTTP/1.1")));
    EXPECT_EQ(RequestLines("Range"), (std::vector<std::string>{"Range: bytes=300000-", ""}));
    EXPECT_TRUE(log_.Has("GetHeadStatus 416 " + service_.Url("/f.bin")));
    EXPECT_TRUE(sleeps_.empty());
}

TEST_F(HttpDownloadFileTest, LocalFileLongerThanTheServersIsNotComplete) {
    // Five bytes longer than the served file: the 416 does not count as complete and the file is
    // left as it was.
    WriteFile(local_, content_ + "extra");
    EXPECT_EQ(Download("/f.bin"), kHttpDownloadFailed);
    EXPECT_EQ(ReadFile(local_), content_ + "extra");
    EXPECT_EQ(info_.status, 416);
}

TEST_F(HttpDownloadFileTest, ServerIgnoringTheRangeWritesNothing) {
    WriteFile(local_, content_.substr(0, 5000));
    // With a count of -1 the fault applies to every request: each ranged request is answered 200
    // with the whole file, which is never written.
    service_.AddFault("/f.bin", {sim::FaultKind::IgnoreRange, 0, -1});
    EXPECT_EQ(Download("/f.bin", 3, false), kHttpDownloadFailed);
    EXPECT_EQ(ReadFile(local_), content_.substr(0, 5000));
    EXPECT_EQ(service_.requests().size(), 3u);
    EXPECT_EQ(
        log_.Count("SetRange Range Error = " + service_.Url("/f.bin") + " SetRange=1 State=200"),
        3u);
    // The log keeps the raw answer header that came back for the rejected range.
    EXPECT_TRUE(
        log_.Contains("FILETrans Buff \nhttp://127.0.0.1:" + std::to_string(service_.port()) +
                      "/f.bin HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n"
                      "Accept-Ranges: bytes\r\nConnection: close"));

    // With the flag, 30 more attempts.
    EXPECT_EQ(Download("/f.bin", 3, true), kHttpDownloadFailed);
    // The first call made 3 requests; with range retries the second made 33.
    EXPECT_EQ(service_.requests().size(), 3u + 33u);
    EXPECT_EQ(ReadFile(local_), content_.substr(0, 5000));
}

TEST_F(HttpDownloadFileTest, CallbackCancelsAfterTheFirstChunk) {
    // The first callback cancels, so the file holds just that first chunk and no second request is
    // made.
    progress_.cancelAt = 0;
    EXPECT_EQ(Download("/f.bin"), kHttpDownloadCancelled);
    ASSERT_EQ(progress_.calls.size(), 1u);
    EXPECT_GT(progress_.calls[0].chunkBytes, 0);
    EXPECT_EQ(ReadFile(local_),
              content_.substr(0, static_cast<size_t>(progress_.calls[0].chunkBytes)));
    EXPECT_EQ(service_.requests().size(), 1u);
}

// A receive's bytes reach the file in one write; a cancel after any chunk of them leaves the file
// holding exactly the bytes reported so far.
TEST_F(HttpDownloadFileTest, CancelInsideABlockLeavesExactlyTheReportedBytes) {
    for (size_t cancelAt : {1u, 2u, 5u, 17u}) {
        // File and recorder are reset each round, so no round resumes from the bytes of the one
        // before.
        std::filesystem::remove(local_);
        progress_ = Progress{};
        progress_.cancelAt = cancelAt;
        EXPECT_EQ(Download("/f.bin"), kHttpDownloadCancelled) << cancelAt;
        ASSERT_EQ(progress_.calls.size(), cancelAt + 1) << cancelAt;
        int64_t reported = progress_.calls.back().fileBytes;
        EXPECT_EQ(ReadFile(local_), content_.substr(0, static_cast<size_t>(reported))) << cancelAt;
    }
}

TEST_F(HttpDownloadFileTest, CallbackCancelsWhileWaiting) {
    // The connection drops after 10 bytes: call 0 reports the 10-byte chunk, call 1 is the first
    // waiting step, and call 2 cancels.
    service_.AddFault("/f.bin", {sim::FaultKind::CloseAfterBytes, 10});
    progress_.cancelAt = 2; // the chunk of 10 bytes, one waiting step, then cancel
    EXPECT_EQ(Download("/f.bin"), kHttpDownloadCancelled);
    ASSERT_EQ(progress_.calls.size(), 3u);
    EXPECT_EQ(progress_.calls[1].phase, kHttpPhaseWaiting);
    EXPECT_EQ(progress_.calls[1].fileBytes, 10);
    // While waiting, fileBytes keeps the 10 bytes already stored while attemptBytes starts again
    // at 0.
    EXPECT_EQ(progress_.calls[1].attemptBytes, 0);
    EXPECT_EQ(sleeps_.size(), 1u);
    EXPECT_EQ(service_.requests().size(), 1u);
}

TEST_F(HttpDownloadFileTest, DeadServerMakesMaxAttemptsWithGrowingPauses) {
    std::string url = service_.Url("/f.bin");
    // With the service stopped every send fails: three attempts, each followed by a longer wait.
    service_.Stop();
    EXPECT_EQ(HttpDownloadFile(url, local_, &info_, &Progress::Callback, &progress_, "A", 2000, 3,
                               false, [this](uint32_t ms) { sleeps_.push_back(ms); }),
              kHttpDownloadFailed);
    EXPECT_EQ(PausesMs(), (std::vector<uint32_t>{900, 1800, 2700}));
    // 900 + 1800 + 2700 ms are 18 steps of 300 ms, each with its own waiting progress call.
    EXPECT_EQ(sleeps_, std::vector<uint32_t>(18, 300));
    EXPECT_EQ(progress_.Count(kHttpPhaseWaiting), 18u);
    EXPECT_EQ(log_.Count("liSendError Error " + url), 3u);
    EXPECT_TRUE(log_.Has("RetTest=2 liSendError=3  " + url));
    EXPECT_TRUE(log_.Has("liSendError >= aiMaxRetTest Exit " + url));
    EXPECT_EQ(ReadFile(local_), ""); // created empty, kept
}

TEST_F(HttpDownloadFileTest, SilentServerTimesOutEachAttempt) {
    // Each request stalls past the 100 ms timeout; two attempts give two requests, each followed
    // by a wait, the last included.
    service_.AddFault("/f.bin", {sim::FaultKind::Stall, 60000, -1});
    EXPECT_EQ(Download("/f.bin", 2, false, 100), kHttpDownloadFailed);
    EXPECT_EQ(service_.requests().size(), 2u);
    EXPECT_EQ(PausesMs(), (std::vector<uint32_t>{900, 1800}));
    EXPECT_EQ(log_.Count("receiveGetBuff Error receivedBytes=0 " + service_.Url("/f.bin")), 2u);
    // The sends themselves worked, so the exit on too many send errors is not logged.
    EXPECT_FALSE(log_.Has("liSendError >= aiMaxRetTest Exit " + service_.Url("/f.bin")));
}

TEST_F(HttpDownloadFileTest, RedirectIsFollowedAndReported) {
    service_.SetRedirect("/old.bin", service_.Url("/f.bin"));
    // The redirect target drops the connection after 50000 bytes, so the third request resumes
    // /f.bin rather than /old.bin.
    service_.AddFault("/f.bin", {sim::FaultKind::CloseAfterBytes, 50000});
    ASSERT_EQ(Download("/old.bin", 2), kHttpDownloadComplete);
    EXPECT_EQ(ReadFile(local_), content_);
    EXPECT_EQ(info_.redirected, 1);
    EXPECT_EQ(info_.finalUrl, service_.Url("/f.bin"));
    EXPECT_EQ(info_.redirectedServerAddress, "127.0.0.1");
    EXPECT_EQ(info_.serverAddress, "127.0.0.1");
    EXPECT_TRUE(log_.Has("3XX Change To  " + service_.Url("/f.bin")));
    EXPECT_EQ(RequestLines("GET"),
              (std::vector<std::string>{"GET /old.bin HTTP/1.1", "GET /f.bin HTTP/1.1",
                                        "GET /f.bin HTTP/1.1"}));
}

TEST_F(HttpDownloadFileTest, ContentLocationRedirectsToo) {
    // The target arrives with spaces around it and a 301, and still leads to /f.bin.
    service_.SetRedirect("/old.bin", " " + service_.Url("/f.bin") + " ", true, 301);
    ASSERT_EQ(Download("/old.bin", 2), kHttpDownloadComplete);
    EXPECT_EQ(ReadFile(local_), content_);
    EXPECT_EQ(info_.finalUrl, service_.Url("/f.bin"));
}

TEST_F(HttpDownloadFileTest, RedirectLoopsAndMalformedTargetsEnd) {
    service_.SetRedirect("/loop", service_.Url("/loop"));
    EXPECT_EQ(Download("/loop", 2), kHttpDownloadFailed);
    // Each followed redirect starts the count afresh, but only as often as attempts are allowed:
    // two followed, then the third answer uses up the last attempt.
    EXPECT_EQ(service_.requests().size(), 3u);

    // A target that is no URL ends the download; both of its requests were answered 302 and
    // logged, and the file stays empty.
    service_.SetRedirect("/bad", "no url at all");
    EXPECT_EQ(Download("/bad", 2), kHttpDownloadFailed);
    EXPECT_EQ(service_.requests().size(), 5u);
    EXPECT_EQ(info_.status, 302);
    EXPECT_EQ(log_.Count("3XX Change To  " + service_.Url("/bad")), 2u);
    EXPECT_EQ(ReadFile(local_), "");
}

TEST_F(HttpDownloadFileTest, HttpErrorsEndAtOnce) {
    for (int status : {404, 500}) {
        // Each status fault ends its download after one request with no pause, and its status is
        // reported.
        service_.AddFault("/f.bin", {sim::FaultKind::Status, status});
        EXPECT_EQ(Download("/f.bin"), kHttpDownloadFailed) << status;
        EXPECT_EQ(info_.status, status);
        EXPECT_TRUE(sleeps_.empty());
    }
    // A path the service does not have answers 404 on its own; three requests in all.
    EXPECT_EQ(Download("/missing.bin"), kHttpDownloadFailed);
    EXPECT_EQ(info_.status, 404);
    EXPECT_EQ(service_.requests().size(), 3u);
    EXPECT_EQ(ReadFile(local_), "");
}

TEST_F(HttpDownloadFileTest, BrokenHeadersAreRetried) {
    // The cut header makes the first attempt fail and retry; the bad status line then ends the
    // download with 400 after two requests.
    service_.AddFault("/f.bin", {sim::FaultKind::CutHeader, 0});
    service_.AddFault("/f.bin", {sim::FaultKind::BadStatusLine, 0});
    EXPECT_EQ(Download("/f.bin"), kHttpDownloadFailed); // 400 from the bad status line ends it
    EXPECT_TRUE(log_.Has("GetHeadStatus Error " + service_.Url("/f.bin")));
    EXPECT_EQ(info_.status, 400);
    EXPECT_EQ(service_.requests().size(), 2u);
    EXPECT_EQ(ReadFile(local_), "");
}

TEST_F(HttpDownloadFileTest, HeaderAloneInTheFirstChunkIsReadOnceMore) {
    // The header comes alone in the first chunk; the body is read within the same request.
    service_.AddFault("/f.bin", {sim::FaultKind::HeaderApart, 200});
    ASSERT_EQ(Download("/f.bin"), kHttpDownloadComplete);
    EXPECT_EQ(ReadFile(local_), content_);
    EXPECT_TRUE(log_.Has("Send Get Only Head !!!"));
    EXPECT_EQ(service_.requests().size(), 1u);
}

TEST_F(HttpDownloadFileTest, PartialAnswerWithoutTotalCountsFromTheOffset) {
    // A 206 that names no total: its Content-Length counts from the offset, so the file is
    // complete only when the offset and that length are both in it.
    WriteFile(local_, content_.substr(0, 100000));
    service_.SetRoute("/partial", sim::BodyRoute(content_.substr(100000), 206, false));
    // The offset 100000 plus the 206's 200000-byte length make the 300000 logged as the total.
    ASSERT_EQ(Download("/partial"), kHttpDownloadComplete);
    EXPECT_EQ(ReadFile(local_), content_);
    EXPECT_TRUE(log_.Has("Error RangeSize < 0"));
    EXPECT_TRUE(log_.Has("Total Size 300000"));
}

TEST_F(HttpDownloadFileTest, AnswersWithoutASizeAreRetriedAndFail) {
    sim::Route whole = sim::BodyRoute(content_);
    whole.contentLength = false;
    service_.SetRoute("/nolength", whole);
    // Without Content-Length each of the two attempts logs the error and nothing is written.
    EXPECT_EQ(Download("/nolength", 2), kHttpDownloadFailed);
    EXPECT_EQ(log_.Count("GetHeadContentLength Error " + service_.Url("/nolength")), 2u);
    EXPECT_EQ(ReadFile(local_), "");

    WriteFile(local_, content_.substr(0, 1000));
    sim::Route partial = sim::BodyRoute(content_.substr(1000), 206, false);
    partial.contentLength = false;
    service_.SetRoute("/nosize", partial);
    // A 206 without any size fails both ways on each of two attempts and leaves the 1000-byte
    // start as it was; 2 + 2 = 4 requests.
    EXPECT_EQ(Download("/nosize", 2), kHttpDownloadFailed);
    EXPECT_EQ(log_.Count("Error RangeSize < 0"), 2u);
    EXPECT_EQ(log_.Count("206 Size Error " + service_.Url("/nosize")), 2u);
    EXPECT_EQ(ReadFile(local_), content_.substr(0, 1000));
    EXPECT_EQ(service_.requests().size(), 4u);
}

#ifndef _WIN32 // POSIX only: a file-size limit of the process (rlimit) has no Windows form
TEST_F(HttpDownloadFileTest, FileThatCannotGrowGivesMinusTwoAndKeepsItsPart) {
    // The process may write files up to 100000 bytes only, so writing the 300000-byte file fails
    // partway.
    constexpr rlim_t kLimit = 100000;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Past the limit a write fails with EFBIG instead of ending the process, as the program
    // arranges at start.
    struct sigaction oldAction {};
    sigaction(SIGXFSZ, nullptr, &oldAction);
    platform::IgnoreFileSizeLimitSignal();
    rlimit limited = saved;
    limited.rlim_cur = kLimit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    int result = Download("/f.bin");
    // The old limit and SIGXFSZ handler are restored before any assertion, so a failure leaves the
    // process as it found it.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &oldAction, nullptr);

    EXPECT_EQ(result, kHttpDownloadFileError);
    // Exactly the first 100000 bytes reached the file.
    EXPECT_EQ(ReadFile(local_), content_.substr(0, kLimit));
    EXPECT_GE(log_.Count("Write File Error !!!"), 1u);
    EXPECT_TRUE(sleeps_.empty()); // no pause after a write error
}
#endif

TEST_F(HttpDownloadFileTest, LocalFileThatCannotBeOpenedGivesMinusTwo) {
    // The folder does not exist, so the local file cannot be opened and no request is sent.
    local_ = local_folder_.File("no/such/folder/f.bin");
    EXPECT_EQ(Download("/f.bin"), kHttpDownloadFileError);
    EXPECT_TRUE(service_.requests().empty());
}

TEST_F(HttpDownloadFileTest, EmptyFileCompletes) {
    // An empty served file sends its header alone, which the log records, and the download
    // completes with an empty local file.
    WriteFile(served_.File("empty.bin"), "");
    ASSERT_EQ(Download("/empty.bin"), kHttpDownloadComplete);
    EXPECT_EQ(ReadFile(local_), "");
    EXPECT_TRUE(log_.Has("Send Get Only Head !!!"));
}

} // namespace
} // namespace http
