/*
 * Checks the header helpers against fixed response texts. ParseHttpStatus gives the number after
 * "HTTP/1.x", 400 when the first line has no "HTTP/1." or no number, and -1 while the blank line
 * ending the header has not arrived. The field lookups give -1 or nullopt when their field is
 * absent.
 */
#include <gtest/gtest.h>

#include "http/HttpHeader.h"

namespace http {
namespace {

TEST(ParseHttpStatus, ReadsTheStatusLine) {
    const struct {
        const char* response;
        // The oversized status case expects the number to saturate at 2147483647 instead of
        // wrapping.
        int status;
    } cases[] = {
        {"HTTP/1.1 206 Partial Content\r\n\r\n", 206},
        {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc", 200},
        {"HTTP/1.1 302 Found\r\nLocation: x\r\n\r\n", 302},
        {"HTTP/1.1  404\r\n\r\n", 404},
        {"XTTP/1.1 200 OK\r\n\r\n", 400},          // no "HTTP/1."
        {"HTTP/2 200 OK\r\n\r\n", 400},            // no "HTTP/1." either
        {"HTTP/1.1 OK\r\n\r\n", 400},              // no number
        {"HTTP/1.1\r\n\r\n", 400},                 // nothing after the version
        {"HTTP/1.1 200 OK\r\nContent-Length", -1}, // header not complete
        {"", -1},
        {"HTTP/1.1 99999999999999999999 Big\r\n\r\n", 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseHttpStatus(c.response), c.status) << c.response;
}

TEST(HttpHeaderValues, FindsRedirectLengthAndRange) {
    // The field names differ in case, and they must still be found, so the lookups cannot compare
    // names case-sensitively.
    const char* header = "HTTP/1.1 206 Partial Content\r\n"
                         "content-length: 100\r\n"
                         "CONTENT-RANGE: bytes 900-999/1000\r\n"
                         "Location:  http://a.b/c \r\n"
                         "Content-Location: http://x.y/z";
    EXPECT_EQ(HttpContentLength(header), 100);
    // The total is the number after "/", so 1000 here, not the 100 bytes that 900-999 spans.
    EXPECT_EQ(HttpContentRangeTotal(header), 1000);
    // With both fields present the Location value wins, returned with every blank after the colon
    // kept: two leading and one trailing.
    EXPECT_EQ(HttpRedirectTarget(header), "  http://a.b/c ");

    // Without Location, Content-Location serves as the target, again with its leading blank.
    EXPECT_EQ(HttpRedirectTarget("HTTP/1.1 301 x\r\nContent-Location: http://x.y/z"),
              " http://x.y/z");
    EXPECT_EQ(HttpRedirectTarget("HTTP/1.1 301 x\r\nServer: y"), std::nullopt);
    EXPECT_EQ(HttpContentLength("HTTP/1.1 200 OK\r\nServer: y"), -1);
    EXPECT_EQ(HttpContentRangeTotal("HTTP/1.1 206 OK\r\nServer: y"), -1);
    // No sign check is made, so a written -5 comes back as -5 while an absent field gives -1.
    EXPECT_EQ(HttpContentLength("HTTP/1.1 200 OK\r\nContent-Length: -5"), -5);
    // "*" is an unknown total, not a total of 0.
    EXPECT_EQ(HttpContentRangeTotal("HTTP/1.1 206 OK\r\nContent-Range: bytes 0-9/*"), -1);
    // An empty value counts as absent.
    EXPECT_EQ(HttpContentLength("HTTP/1.1 200 OK\r\nContent-Length: \r\n"), -1);
    // Lengths too large for int64_t saturate at INT64_MAX, while 5000000000, beyond 32 bits, is
    // kept exactly.
    EXPECT_EQ(HttpContentLength("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999"),
              INT64_MAX);
    EXPECT_EQ(HttpContentLength("HTTP/1.1 200 OK\r\nContent-Length: 5000000000"), 5000000000);
}

TEST(HttpHeaderText, EndsBeforeTheBlankLine) {
    // The text stops before the "\r\n\r\n", so neither the blank line nor the body is part of it;
    // with no blank line there is no header text at all.
    EXPECT_EQ(HttpHeaderText("HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody"), "HTTP/1.1 200 OK\r\nA: b");
    EXPECT_EQ(HttpHeaderText("HTTP/1.1 200 OK\r\nA: b\r\n"), std::nullopt);
}

} // namespace
} // namespace http
