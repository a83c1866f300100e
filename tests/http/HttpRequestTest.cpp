#include <chrono>
#include <gtest/gtest.h>

#include "http/HttpRequest.h"
#include "sim/download/DownloadService.h"
#include "tests/http/TestSupport.h"

namespace http {
namespace {

class HttpRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Route route = sim::BodyRoute("{\"ok\":1}");
        route.headers.emplace_back("X-Kind", "json");
        service_.SetRoute("/data", route);
        ASSERT_TRUE(service_.Start());
    }

    int Request(const std::string& path, int attempts, const HttpFormFields& fields = {}) {
        return HttpRequest(service_.Url(path), {{"Accept", "*/*"}}, fields, header_, body_,
                           attempts, failKind_, failCode_, 5000);
    }

    // The request line of every request the service read.
    std::vector<std::string> RequestLines() {
        std::vector<std::string> lines;
        for (const std::string& r : service_.requests())
            lines.push_back(r.substr(0, r.find("\r\n")));
        return lines;
    }

    sim::DownloadService service_;
    http_test::LogCapture log_;
    std::string header_;
    std::string body_;
    int failKind_ = 0;
    int failCode_ = 0;
};

TEST_F(HttpRequestTest, GetReturnsStatusHeaderAndBody) {
    EXPECT_EQ(Request("/data", 3), 200);
    EXPECT_EQ(body_, "{\"ok\":1}");
    EXPECT_EQ(header_.substr(0, 17), "HTTP/1.1 200 OK\r\n");
    EXPECT_NE(header_.find("X-Kind: json"), std::string::npos);
    EXPECT_EQ(header_.find("\r\n\r\n"), std::string::npos);
    EXPECT_EQ(
        service_.requests(),
        std::vector<std::string>{"GET /data HTTP/1.1\r\nAccept: */*\r\nHost: 127.0.0.1\r\n\r\n"});
}

TEST_F(HttpRequestTest, RedirectsMoveTheNextAttemptToTheTarget) {
    service_.SetRedirect("/old", service_.Url("/data"));
    service_.SetRedirect("/older", "  " + service_.Url("/old") + "  ", true, 301);
    EXPECT_EQ(Request("/older", 3), 200);
    EXPECT_EQ(body_, "{\"ok\":1}");
    EXPECT_EQ(RequestLines(), (std::vector<std::string>{"GET /older HTTP/1.1", "GET /old HTTP/1.1",
                                                        "GET /data HTTP/1.1"}));
    EXPECT_TRUE(log_.Has("Quary Url 3XX Change To  " + service_.Url("/old")));
    EXPECT_TRUE(log_.Has("Quary Url 3XX Change To  " + service_.Url("/data")));
}

TEST_F(HttpRequestTest, RedirectsAreBoundedByTheAttempts) {
    service_.SetRedirect("/loop", service_.Url("/loop"));
    EXPECT_EQ(Request("/loop", 2), 302);
    EXPECT_EQ(body_, "");
    EXPECT_EQ(service_.requests().size(), 2u);
}

TEST_F(HttpRequestTest, MalformedRedirectTargetLeavesTheUrl) {
    service_.SetRedirect("/bad", "/data"); // relative: not a URL this client can follow
    service_.SetRedirect("/blank", "http://127.0.0.1 x:{port}/data");
    EXPECT_EQ(Request("/bad", 3), 302);
    EXPECT_EQ(RequestLines(), (std::vector<std::string>(3, "GET /bad HTTP/1.1")));
    EXPECT_TRUE(log_.Has("Quary Url 3XX Change To  " + service_.Url("/bad")));
    EXPECT_EQ(Request("/blank", 2), 302);
    EXPECT_EQ(service_.requests().size(), 5u);
    EXPECT_EQ(RequestLines().back(), "GET /blank HTTP/1.1");
}

TEST_F(HttpRequestTest, FaultyAnswersTable) {
    const struct {
        sim::Fault fault;
        int status;
        const char* body;
        size_t requests;
        const char* logLine; // expected in the log, or empty
    } cases[] = {
        // A status of 400 or more comes back with its body; no retry.
        {{sim::FaultKind::Status, 500}, 500, "status 500\n", 1, ""},
        // A first line without "HTTP/1." reads as 400.
        {{sim::FaultKind::BadStatusLine, 0}, 400, "{\"ok\":1}", 1, ""},
        // The header alone in the first chunk: read once more.
        {{sim::FaultKind::HeaderApart, 200}, 200, "{\"ok\":1}", 1, "Send Get Only Head !!!"},
        // A header cut before its blank line uses up an attempt; the next one answers.
        {{sim::FaultKind::CutHeader, 0}, 200, "{\"ok\":1}", 2, ""},
    };
    size_t before = 0;
    for (const auto& c : cases) {
        service_.AddFault("/data", c.fault);
        EXPECT_EQ(Request("/data", 3), c.status) << c.status;
        EXPECT_EQ(body_, c.body) << c.status;
        size_t now = service_.requests().size();
        EXPECT_EQ(now - before, c.requests) << c.status;
        before = now;
        if (*c.logLine) {
            EXPECT_TRUE(log_.Has(c.logLine)) << c.logLine;
        }
    }
}

TEST_F(HttpRequestTest, FormFieldsMakeItAPost) {
    HttpFormFields fields{{"b", {"b", "2"}}, {"a", {"a", "1"}}};
    EXPECT_EQ(Request("/data", 1, fields), 200);
    ASSERT_EQ(service_.requests().size(), 1u);
    EXPECT_EQ(
        service_.requests()[0],
        "POST /data HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\na=1&b=2");
}

TEST_F(HttpRequestTest, DeadServerHandsOutTheFailureOfTheLastAttempt) {
    std::string url = service_.Url("/data");
    service_.Stop();
    EXPECT_EQ(HttpRequest(url, {}, {}, header_, body_, 2, failKind_, failCode_, 2000), -1);
    EXPECT_EQ(failKind_, kHttpFailConnect);
    EXPECT_EQ(failCode_, http_test::kConnectionRefused);
}

TEST_F(HttpRequestTest, SilentServerTimesOutEachAttempt) {
    service_.AddFault("/data", {sim::FaultKind::Stall, 60000, 2});
    EXPECT_EQ(
        HttpRequest(service_.Url("/data"), {}, {}, header_, body_, 2, failKind_, failCode_, 100),
        -1);
    EXPECT_EQ(failKind_, kHttpFailTimeout);
    EXPECT_EQ(service_.requests().size(), 2u);
}

// A server that keeps the connection open after its answer: the request ends when the body is
// complete by its length or its last chunk, not at the time-out. Each case allows 20 s and must
// answer within half of that; a client that waited for the close would take all 20.
TEST_F(HttpRequestTest, KeepAliveAnswerEndsWithItsBodyNotAtTheTimeOut) {
    const struct {
        const char* what;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        bool contentLength;
    } cases[] = {
        {"by length", std::string(50000, 'x'), {}, true},
        {"chunked",
         "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
         {{"Transfer-Encoding", "chunked"}},
         false},
        {"chunked with extension and trailer",
         "3;name=v\r\nabc\r\n0\r\nX-Sum: 1\r\n\r\n",
         {{"transfer-encoding", "Chunked"}},
         false},
        {"chunked wins over a length beside it",
         "1\r\nz\r\n0\r\n\r\n",
         {{"Transfer-Encoding", "chunked"}},
         true},
    };
    for (const auto& c : cases) {
        sim::Route route = sim::BodyRoute(c.body);
        route.headers = c.headers;
        route.contentLength = c.contentLength;
        route.keepOpen = true;
        service_.SetRoute("/alive", route);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(HttpRequest(service_.Url("/alive"), {}, {}, header_, body_, 1, failKind_,
                              failCode_, 20000),
                  200)
            << c.what;
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(body_, c.body) << c.what;
        EXPECT_LT(took, std::chrono::seconds(10)) << c.what;
    }
}

// Where the end cannot be told, the read still ends with the connection, whatever came.
TEST_F(HttpRequestTest, BodyWithoutLengthEndsWithTheConnection) {
    sim::Route route = sim::BodyRoute("7\r\nshort\r\n0\r\n\r\n"); // chunk shorter than its size
    route.headers = {{"Transfer-Encoding", "chunked"}};
    route.contentLength = false;
    service_.SetRoute("/closing", route);
    EXPECT_EQ(Request("/closing", 1), 200);
    EXPECT_EQ(body_, "7\r\nshort\r\n0\r\n\r\n");
    EXPECT_EQ(failKind_, 0);
}

} // namespace
} // namespace http
