#include <gtest/gtest.h>

#include "http/HttpUrl.h"

namespace http {
namespace {

struct GoodUrl {
    const char* url;
    const char* host;
    int port;
    const char* path;
};

TEST(ParseHttpUrl, SplitsHostPortAndPath) {
    const GoodUrl cases[] = {
        {"http://a.b:8080/x/y?z", "a.b", 8080, "/x/y?z"},
        {"http://a.b/x/y", "a.b", 80, "/x/y"},
        {"http://a.b:81/", "a.b", 81, "/"},
        {"http://127.0.0.1:5/f.bin", "127.0.0.1", 5, "/f.bin"},
        // No digits after ":" leave the preset port.
        {"http://a.b:/x", "a.b", 80, "/x"},
        // A ":" after the host's "/" is part of the path, not a port.
        {"http://a.b/t?at=12:30", "a.b", 80, "/t?at=12:30"},
        {"http://a.b:8080/t?at=12:30", "a.b", 8080, "/t?at=12:30"},
    };
    // Host and path start as "old", so each match proves they were written.
    for (const GoodUrl& c : cases) {
        std::string host = "old";
        int port = 80;
        std::string path = "old";
        EXPECT_EQ(ParseHttpUrl(c.url, host, port, path), 0) << c.url;
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
    }
}

struct BadUrl {
    std::string url;
    const char* message;
};

TEST(ParseHttpUrl, RefusesWithItsMessage) {
    // The scheme must be lower-case "http", and other schemes are named in the message. A port
    // outside 0 to 65535 reads as no server. CR, LF, blank, NUL or tab in the host gives "no
    // server", and CR, LF, NUL or DEL in the path gives "no file".
    const BadUrl cases[] = {
        {"a.b/x", "Wrong url: no protocol specified\n"},
        {"HTTP://a.b/x", "Wrong protocol: HTTP\n"},
        {"https://a.b/x", "Wrong protocol: https\n"},
        {"http:a.b/x", "Wrong url: no server specified\n"},
        {"http://a.b", "Wrong url: no file specified\n"},
        {"http://a.b:8080", "Wrong url: no file specified\n"},
        {"http:///x", "Wrong url: no server specified\n"},
        {"http://a.b:70000/x", "Wrong url: no server specified\n"},
        {"http://a.b:-1/x", "Wrong url: no server specified\n"},
        // Characters that would end the request line or the Host line early and let the URL
        // add header lines of its own.
        {"http://a.b\r\nX-Evil: 1/x", "Wrong url: no server specified\n"},
        {"http://a b/x", "Wrong url: no server specified\n"},
        {std::string("http://a.b\0c/x", 14), "Wrong url: no server specified\n"},
        {"http://a.b\t/x", "Wrong url: no server specified\n"},
        {"http://a.b/x\r\nX-Evil: 1", "Wrong url: no file specified\n"},
        {"http://a.b/x\ny", "Wrong url: no file specified\n"},
        {std::string("http://a.b/x\0y", 14), "Wrong url: no file specified\n"},
        {"http://a.b/x\x7f", "Wrong url: no file specified\n"},
    };
    for (const BadUrl& c : cases) {
        // "keep" in host and path shows a refusal writes neither output.
        std::string host = "keep";
        int port = 80;
        std::string path = "keep";
        EXPECT_EQ(ParseHttpUrl(c.url, host, port, path), 1) << c.url;
        EXPECT_EQ(LastHttpUrlMessage(), c.message) << c.url;
        EXPECT_EQ(host, "keep") << c.url;
        EXPECT_EQ(path, "keep") << c.url;
    }
}

TEST(HttpUrl, SetTrimsBlanksAndStoresThePathWithoutItsSlash) {
    HttpUrl url;
    // A lone "/" becomes an empty path once the slash is dropped.
    ASSERT_EQ(url.Set("  http://a.b:81/  "), 0);
    EXPECT_EQ(url.scheme, "http");
    EXPECT_EQ(url.host, "a.b");
    EXPECT_EQ(url.port, 81);
    EXPECT_EQ(url.path, "");
    ASSERT_EQ(url.Set("http://c.d/e/f"), 0);
    // Set presets port 80 for each text, so the earlier 81 does not carry over.
    EXPECT_EQ(url.port, 80); // preset again for every text
    EXPECT_EQ(url.path, "e/f");
    // A path with a blank inside is a path; only the ends are trimmed.
    ASSERT_EQ(url.Set(" http://c.d/a b "), 0);
    // Only the ends are trimmed, so the inner blank stays part of the path.
    EXPECT_EQ(url.path, "a b");
}

// A failed Set, even on an empty text, leaves host, port and path as the last successful Set
// stored them.
TEST(HttpUrl, FailedSetKeepsTheOldValues) {
    HttpUrl url;
    ASSERT_EQ(url.Set("http://a.b:81/x"), 0);
    EXPECT_EQ(url.Set("ftp://c.d/y"), 1);
    EXPECT_EQ(url.host, "a.b");
    EXPECT_EQ(url.port, 81);
    EXPECT_EQ(url.path, "x");
    EXPECT_EQ(url.Set(""), 1);
    EXPECT_EQ(url.host, "a.b");
}

} // namespace
} // namespace http
