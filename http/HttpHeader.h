#pragma once
// Reading a response header: the status line and the three header values the client uses.
// Pure functions over the received text; `response` is the first chunk of a response.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace http {

// The header text without its closing "\r\n\r\n", or nothing when the chunk does not hold a
// complete header.
std::optional<std::string_view> HttpHeaderText(std::string_view response);

// The status of a response: -1 when the header is incomplete (no "\r\n\r\n"); 400 when the first
// line is not an HTTP/1.x status line or names no number; else the first run of digits from the
// line's ninth character on (values past the int range stay at its maximum).
int ParseHttpStatus(std::string_view response);

// The raw value of "Location:", else of "Content-Location:" (the text after the line's first ":",
// untrimmed), or nothing when neither is present. Names match without regard to case.
std::optional<std::string> HttpRedirectTarget(std::string_view header);

// Whether "Transfer-Encoding:" names "chunked" (without regard to case).
bool HttpIsChunked(std::string_view header);

// "Content-Length:" as a signed 64-bit number, -1 when missing or naming no number.
int64_t HttpContentLength(std::string_view header);

// The total size after the last "/" of "Content-Range:", -1 when missing or not a number
// (as in "bytes 0-99/*").
int64_t HttpContentRangeTotal(std::string_view header);

} // namespace http
