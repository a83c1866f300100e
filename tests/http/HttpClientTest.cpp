/*
 * Checks the exact bytes HttpClient puts on the wire, and how it fails, against a local simulated
 * download service. The fixture starts the service with a route "/x/y" answering "hello", builds
 * clients for paths on it with a 5 s timeout, and reads back the requests the service recorded.
 * Cases cover header order for plain, ranged, extra-header and posted requests, url-encoded and
 * multipart bodies, the failure kinds for refused, unresolvable, silent and closed connections,
 * and the size limit on each receive. HttpFormBody's length pass is also checked on a client that
 * never connected.
 */
#include <gtest/gtest.h>

#include "http/HttpClient.h"
#include "http/HttpFormBody.h"
#include "platform/Socket.h"
#include "sim/download/DownloadService.h"
#include "tests/http/TestSupport.h"

namespace http {
namespace {

using http_test::TempFolder;

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        service_.SetRoute("/x/y", sim::BodyRoute("hello"));
        ASSERT_TRUE(service_.Start());
    }

    // Returns a client by value for the service's URL of `path`; Set answering 0 means the URL
    // parsed, and the timeout keeps a hung exchange from stalling the run.
    HttpClient Client(const std::string& path) {
        HttpUrl url;
        EXPECT_EQ(url.Set(service_.Url(path)), 0);
        HttpClient client(url);
        client.SetTimeout(5000);
        return client;
    }

    // Everything the server sends until it closes.
    static std::string ReadAll(HttpClient& client) {
        std::string all;
        // received() holds only the last chunk, so each is appended; a zero or negative Receive
        // ends the loop.
        while (client.Receive() > 0)
            all.append(client.received());
        return all;
    }

    // The one request the service read.
    std::string OnlyRequest() {
        // Waits up to 5 s for a first request and answers "" when none came, so the comparison
        // fails instead of indexing an empty list.
        EXPECT_TRUE(service_.WaitForRequests(1, 5000));
        std::vector<std::string> requests = service_.requests();
        return requests.empty() ? "" : requests.back();
    }

    sim::DownloadService service_;
};

TEST_F(HttpClientTest, PlainGetBytesNameTheHostWithoutPort) {
    HttpClient client = Client("/x/y");
    client.SetUserAgent("Agent/1");
    ASSERT_TRUE(client.SendGet());
    EXPECT_EQ(ReadAll(client).substr(0, 15), "HTTP/1.1 200 OK");
    // The Host header carries no port even though the service listens on its own port, and
    // "User-Agent:" has no space after the colon.
    EXPECT_EQ(OnlyRequest(), "GET /x/y HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
                             "User-Agent:Agent/1\r\n\r\n");
    EXPECT_EQ(client.serverAddress(), "127.0.0.1");
    EXPECT_EQ(client.failKind(), kHttpFailClosed);
}

TEST_F(HttpClientTest, RangedGetBytesWithAndWithoutLastByte) {
    HttpClient client = Client("/x/y");
    client.SetUserAgent("A");
    // A last byte of -1 gives the open-ended "bytes=1000-"; the range 1 to 3 of "hello" is "ell",
    // found right after the header's blank line.
    ASSERT_TRUE(client.SendGetRange(1000, -1));
    ReadAll(client);
    ASSERT_TRUE(client.SendGetRange(1, 3));
    EXPECT_NE(ReadAll(client).find("\r\n\r\nell"), std::string::npos);
    ASSERT_TRUE(service_.WaitForRequests(2, 5000));
    std::vector<std::string> requests = service_.requests();
    // Ranged requests use another header order from plain ones: Accept, User-Agent, Host, then
    // Range.
    EXPECT_EQ(requests[0], "GET /x/y HTTP/1.1\r\nAccept: */*\r\nUser-Agent:A\r\n"
                           "Host: 127.0.0.1\r\nRange: bytes=1000-\r\n\r\n");
    EXPECT_EQ(requests[1], "GET /x/y HTTP/1.1\r\nAccept: */*\r\nUser-Agent:A\r\n"
                           "Host: 127.0.0.1\r\nRange: bytes=1-3\r\n\r\n");
}

TEST_F(HttpClientTest, ExtraHeadersGoOutOrderedByName) {
    HttpClient client = Client("/x/y");
    // The user agent set here does not appear in the expected request.
    client.SetUserAgent("never sent with extra headers");
    HttpHeaders headers;
    headers["Zeta"] = "1";
    headers["Accept-Encoding"] = "gzip";
    headers["X-Id"] = "a b";
    headers["Zeta-2"] = "last";
    ASSERT_TRUE(client.SendGetWithHeaders(headers));
    ReadAll(client);
    // Names are sorted (Accept-Encoding, X-Id, Zeta, Zeta-2) whatever the insertion order, and
    // Host comes after them.
    EXPECT_EQ(OnlyRequest(), "GET /x/y HTTP/1.1\r\nAccept-Encoding: gzip\r\nX-Id: a b\r\n"
                             "Zeta: 1\r\nZeta-2: last\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST_F(HttpClientTest, LonePathSlashGivesAnEmptyPath) {
    service_.SetRoute("/", sim::BodyRoute("root"));
    HttpClient client = Client("/");
    ASSERT_TRUE(client.SendGetWithHeaders({}));
    ReadAll(client);
    // With no extra headers only Host is sent, and the request line still reads "/".
    EXPECT_EQ(OnlyRequest(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST_F(HttpClientTest, UrlEncodedPostSendsFieldsInNameOrderUnescaped) {
    HttpClient client = Client("/x/y");
    client.SetUserAgent("never sent with a post");
    HttpFormFields fields;
    fields["b"] = {"b", "2"};
    // Inserted as b then a, but sent as a then b; Content-Length 7 is the length of "a=1&b=2".
    fields["a"] = {"a", "1"};
    ASSERT_TRUE(client.SendPost({{"X-Key", "k"}}, fields));
    ReadAll(client);
    EXPECT_EQ(OnlyRequest(), "POST /x/y HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Key: k\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: 7\r\n\r\na=1&b=2");

    fields["c"] = {"c", "x&y=z"};
    ASSERT_TRUE(client.SendPost({}, fields));
    ReadAll(client);
    ASSERT_TRUE(service_.WaitForRequests(2, 5000));
    std::string request = service_.requests()[1];
    // The value "x&y=z" is sent unescaped: "a=1&b=2&c=x&y=z" is 3+1+3+1+7 = 15 bytes, matching the
    // Content-Length.
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), "a=1&b=2&c=x&y=z");
    EXPECT_NE(request.find("Content-Length: 15\r\n"), std::string::npos);
}

TEST_F(HttpClientTest, OneFileFieldMakesTheWholeBodyMultipart) {
    TempFolder folder;
    std::string content = http_test::Pattern(10000); // more than one 4096-byte piece
    http_test::WriteFile(folder.File("pkg.bin"), content);
    HttpClient client = Client("/x/y");
    HttpFormFields fields;
    fields["name"] = {"name", "phone"};
    fields["upload"] = {"upload", folder.File("pkg.bin"), true};
    // A file field whose file does not exist still yields a part, with an empty content.
    fields["missing"] = {"missing", folder.File("none.bin"), true};
    ASSERT_TRUE(client.SendPost({}, fields));
    ReadAll(client);
    std::string request = OnlyRequest();

    size_t typeAt = request.find("Content-Type: multipart/form-data; boundary=");
    ASSERT_NE(typeAt, std::string::npos);
    // 44 is the length of "Content-Type: multipart/form-data; boundary=", so the substring is the
    // boundary up to the line's CR LF.
    std::string boundary = request.substr(typeAt + 44, request.find("\r\n", typeAt) - typeAt - 44);
    ASSERT_EQ(boundary.size(), 25u + 13u); // 25 hyphens and a time in milliseconds
    EXPECT_EQ(boundary.substr(0, 25), std::string(25, '-'));

    std::string body = request.substr(request.find("\r\n\r\n") + 4);
    // Parts come in field-name order (missing, name, upload), each followed by CR LF, and the body
    // ends with the boundary followed by "--".
    std::string expected =
        "--" + boundary + "\r\n" +
        "Content-Disposition: form-data; name=\"missing\"; filename=\"none.bin\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n\r\n" +
        "--" + boundary + "\r\n" +
        "Content-Disposition: form-data; name=\"name\"\r\n\r\nphone\r\n" + "--" + boundary +
        "\r\n" +
        "Content-Disposition: form-data; name=\"upload\"; filename=\"pkg.bin\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n" +
        content + "\r\n" + "--" + boundary + "--\r\n";
    EXPECT_EQ(body, expected);
    EXPECT_NE(request.find("Content-Length: " + std::to_string(expected.size()) + "\r\n"),
              std::string::npos);
}

TEST(HttpFormBody, LengthPassCountsWithoutAConnection) {
    TempFolder folder;
    http_test::WriteFile(folder.File("f"), std::string(5000, 'x'));
    HttpClient unconnected(HttpUrl{});
    HttpFormFields fields{{"a", {"a", "1"}}, {"f", {"f", folder.File("f"), true}}};
    uint64_t length = 99;
    // length starts at 99 to show it is overwritten, not added to; the client has a default URL
    // and never connected.
    HttpFormBody(unconnected, true, "B", fields, length, false);
    std::string expected = "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
                           "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"f\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n" +
                           std::string(5000, 'x') + "\r\n--B--\r\n";
    EXPECT_EQ(length, expected.size());
    HttpFormBody(unconnected, false, "B", {}, length, false);
    EXPECT_EQ(length, 0u);
    // The failure kind is still none, so neither call tried to send anything.
    EXPECT_EQ(unconnected.failKind(), kHttpFailNone); // nothing was sent
}

TEST(HttpClientFailures, RefusedConnectionIsKindFour) {
    // A port that was just free: listen, read the number, close.
    platform::SocketHandle probe = platform::kNoSocket;
    // The port was free a moment ago and nothing listens on it now, so a connect is expected to be
    // refused.
    uint16_t port = 0;
    ASSERT_TRUE(platform::ListenLoopback(&probe, &port).ok());
    platform::CloseSocket(probe);
    HttpUrl url;
    ASSERT_EQ(url.Set("http://127.0.0.1:" + std::to_string(port) + "/f"), 0);
    HttpClient client(url);
    client.SetTimeout(2000);
    // SendGet reports the refusal, and failKind and failCode tell which step failed and the
    // platform's error code.
    EXPECT_FALSE(client.SendGet());
    EXPECT_EQ(client.failKind(), kHttpFailConnect);
    EXPECT_EQ(client.failCode(), http_test::kConnectionRefused);
}

TEST(HttpClientFailures, UnresolvableHostIsKindTwo) {
    // A default URL has no host, so resolving fails before any connect.
    HttpClient client(HttpUrl{}); // no host at all: the resolver fails without any network
    EXPECT_FALSE(client.SendGet());
    EXPECT_EQ(client.failKind(), kHttpFailResolve);
}

TEST_F(HttpClientTest, SilentServerIsKindSevenClosedIsKindNine) {
    // The service holds this path's answer for 60 s, far past the 100 ms timeout below, so Receive
    // gives -1 and the timeout kind.
    service_.AddFault("/x/y", {sim::FaultKind::Stall, 60000});
    HttpClient client = Client("/x/y");
    client.SetTimeout(100);
    ASSERT_TRUE(client.SendGet());
    EXPECT_EQ(client.Receive(), -1);
    EXPECT_EQ(client.failKind(), kHttpFailTimeout);

    client.SetTimeout(5000);
    ASSERT_TRUE(client.SendGet()); // the fault is used up: a normal answer, then the close
    EXPECT_NE(ReadAll(client), "");
    EXPECT_EQ(client.failKind(), kHttpFailClosed);
    // After the server closes, received() is left empty.
    EXPECT_EQ(client.received(), "");
}

TEST_F(HttpClientTest, ChunksAreAtMost8000BytesAndLoseNothing) {
    // 200000 bytes need many receives, each at most 8000 bytes, and received() is exactly as long
    // as Receive's answer.
    std::string body = http_test::Pattern(200000);
    service_.SetRoute("/big", sim::BodyRoute(body));
    HttpClient client = Client("/big");
    ASSERT_TRUE(client.SendGet());
    std::string all;
    int64_t got;
    while ((got = client.Receive()) > 0) {
        EXPECT_LE(got, 8000);
        EXPECT_EQ(client.received().size(), static_cast<size_t>(got));
        all.append(client.received());
    }
    EXPECT_EQ(got, 0);
    EXPECT_EQ(all.substr(all.find("\r\n\r\n") + 4), body);
    // A smaller limit is honoured too, and a new request starts with nothing left over.
    ASSERT_TRUE(client.SendGet());
    // "HTTP/1.1 200 OK" is 15 bytes, so a limit of 15 stops right before the CR LF, which the next
    // Receive(2) returns.
    EXPECT_EQ(client.Receive(15), 15);
    EXPECT_EQ(client.received(), "HTTP/1.1 200 OK");
    EXPECT_EQ(client.Receive(2), 2);
    EXPECT_EQ(client.received(), "\r\n");
    // A new request discards the rest of the previous answer, so the first 15 bytes are the status
    // line again.
    ASSERT_TRUE(client.SendGet());
    EXPECT_EQ(client.Receive(15), 15);
    EXPECT_EQ(client.received(), "HTTP/1.1 200 OK");
}

} // namespace
} // namespace http
