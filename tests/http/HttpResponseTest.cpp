// The one split of a response's first chunk, and the end of a body by its length or last chunk.
#include <gtest/gtest.h>

#include "http/HttpBodyEnd.h"
#include "http/HttpResponse.h"

namespace http {
namespace {

// Each case is a first chunk. When it holds "\r\n\r\n", it is cut there into header and body, with
// the blank line in neither. Otherwise no response comes back.
TEST(SplitHttpResponse, TakesTheFirstChunkApart) {
    const struct {
        const char* chunk;
        bool whole;
        int status;
        const char* header;
        const char* body;
        std::optional<std::string> target;
        // -1 whenever no Content-Length field is present.
        int64_t length;
        // True when the Transfer-Encoding list names chunked in any case, as in "gzip, CHUNKED".
        bool chunked;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", true, 200,
         "HTTP/1.1 200 OK\r\nContent-Length: 3", "abc", std::nullopt, 3, false},
        {"HTTP/1.1 302 Found\r\nLocation: \t http://a/b \r\n\r\n", true, 302,
         "HTTP/1.1 302 Found\r\nLocation: \t http://a/b ", "", "http://a/b", -1, false},
        // A target is read for 3XX answers only.
        {"HTTP/1.1 200 OK\r\nLocation: http://a/b\r\n\r\nx", true, 200,
         "HTTP/1.1 200 OK\r\nLocation: http://a/b", "x", std::nullopt, -1, false},
        {"HTTP/1.1 301 Moved\r\n\r\n", true, 301, "HTTP/1.1 301 Moved", "", std::nullopt, -1,
         false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, CHUNKED\r\n\r\n0\r\n", true, 200,
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, CHUNKED", "0\r\n", std::nullopt, -1, true},
        {"garbage\r\n\r\nbody", true, 400, "garbage", "body", std::nullopt, -1, false},
        // No whole header: nothing to take apart, nothing dereferenced.
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n", false, 0, "", "", std::nullopt, 0, false},
        {"", false, 0, "", "", std::nullopt, 0, false},
    };
    for (const auto& c : cases) {
        std::optional<HttpResponse> r = SplitHttpResponse(c.chunk);
        ASSERT_EQ(r.has_value(), c.whole) << c.chunk;
        // Without a whole header only the flag is compared, since there are no fields to read.
        if (!r)
            continue;
        EXPECT_EQ(r->status, c.status) << c.chunk;
        EXPECT_EQ(r->header, c.header) << c.chunk;
        EXPECT_EQ(r->body, c.body) << c.chunk;
        EXPECT_EQ(r->redirectTarget, c.target) << c.chunk;
        EXPECT_EQ(r->contentLength, c.length) << c.chunk;
        EXPECT_EQ(r->chunked, c.chunked) << c.chunk;
    }
}

// Feed keeps state across calls, so a size line or line end split over pieces still counts. In
// "cut anywhere", size "10" is hex for 16, matching the 16 bytes "0123456789abcdef". Chunked takes
// precedence over a length, a length of 0 is complete at once, and without either the body never
// completes. Data longer than its size, a size line with no digits, or a size beyond the input
// leaves it incomplete.
TEST(HttpBodyEnd, TellsTheEndByLengthOrLastChunk) {
    const struct {
        const char* what;
        int64_t length;
        bool chunked;
        std::vector<std::string> pieces;
        // One entry per piece, in the same order as pieces.
        std::vector<bool> completeAfter; // after each piece
    } cases[] = {
        {"length in two pieces", 5, false, {"abc", "de"}, {false, true}},
        {"length zero is complete at once", 0, false, {""}, {true}},
        {"no length never completes", -1, false, {"abc", ""}, {false, false}},
        {"one chunk then the last", -1, true, {"3\r\nabc\r\n0\r\n\r\n"}, {true}},
        {"cut anywhere",
         -1,
         true,
         {"1", "0\r", "\n0123456789abcdef", "\r\n0\r\n", "\r\n"},
         {false, false, false, false, true}},
        {"hex sizes of either case",
         -1,
         true,
         {"A\r\n0123456789\r\na\r\n0123456789\r\n0\r\n\r\n"},
         {true}},
        {"extensions and a trailer",
         -1,
         true,
         {"2;x=y\r\nab\r\n0;z\r\nT: 1\r\nU: 2\r\n\r\n"},
         {true}},
        {"bare line feeds", -1, true, {"2\nab\n0\n\n"}, {true}},
        {"the last chunk without its blank line", -1, true, {"2\r\nab\r\n0\r\n"}, {false}},
        {"data longer than its size", -1, true, {"2\r\nabc\r\n0\r\n\r\n"}, {false}},
        {"a size line without digits", -1, true, {"\r\nab\r\n0\r\n\r\n"}, {false}},
        {"a size past any body", -1, true, {"fffffffffffffffffff\r\n0\r\n\r\n"}, {false}},
        {"chunked wins over a length", 1, true, {"1\r\nz", "\r\n0\r\n\r\n"}, {false, true}},
    };
    for (const auto& c : cases) {
        HttpResponse head;
        head.contentLength = c.length;
        head.chunked = c.chunked;
        // A fresh HttpBodyEnd per case, since what was fed earlier stays in its state.
        HttpBodyEnd end(head);
        for (size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(end.Feed(c.pieces[i]), c.completeAfter[i]) << c.what << ", piece " << i;
    }
}

} // namespace
} // namespace http
