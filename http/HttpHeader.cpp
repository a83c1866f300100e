/*
 * Finds header lines by a search for the name that ignores case, then reads the status, the
 * redirect target, the chunked flag, "Content-Length" and the "Content-Range" total from them.
 * Every lookup goes through HeaderLine, which takes the first match anywhere in the header text,
 * not only at the start of a line. Numbers are read with ReadHttpDecimal.
 */
#include "http/HttpHeader.h"

#include <climits>

#include "http/HttpNumber.h"

namespace http {

namespace {

char Lower(char c) {
    // Only ASCII letters are folded; every other byte is compared as it is.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

size_t FindNoCase(std::string_view text, std::string_view what) {
    if (what.size() > text.size())
        return std::string_view::npos;
    // Scans each start offset in turn and returns the first full match; an empty `what` matches at
    // 0.
    for (size_t i = 0; i + what.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < what.size() && Lower(text[i + k]) == Lower(what[k]))
            ++k;
        if (k == what.size())
            return i;
    }
    return std::string_view::npos;
}

// The line holding `name` (searched anywhere in the header), from the name to the next "\r\n".
std::optional<std::string_view> HeaderLine(std::string_view header, std::string_view name) {
    size_t at = FindNoCase(header, name);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view line = header.substr(at);
    // With no "\r\n" after the name the line runs to the end, as the header text has its closing
    // blank line cut off.
    return line.substr(0, line.find("\r\n"));
}

} // namespace

std::optional<std::string_view> HttpHeaderText(std::string_view response) {
    size_t end = response.find("\r\n\r\n");
    if (end == std::string_view::npos)
        return std::nullopt;
    return response.substr(0, end);
}

int ParseHttpStatus(std::string_view response) {
    std::optional<std::string_view> header = HttpHeaderText(response);
    if (!header)
        return -1;
    std::string_view line = header->substr(0, header->find("\r\n"));
    if (line.find("HTTP/1.") == std::string_view::npos || line.size() <= 8)
        return 400;
    // Skips the line's first 8 characters, wherever "HTTP/1." was found: "HTTP/1.1 200 OK" leaves
    // " 200 OK", which reads as 200.
    std::string_view tail = line.substr(8);
    size_t first = tail.find_first_of("0123456789");
    if (first == std::string_view::npos)
        return 400;
    long long value = 0;
    for (size_t i = first; i < tail.size() && tail[i] >= '0' && tail[i] <= '9'; ++i)
        value = value * 10 + (tail[i] - '0') > INT_MAX ? INT_MAX : value * 10 + (tail[i] - '0');
    return static_cast<int>(value);
}

std::optional<std::string> HttpRedirectTarget(std::string_view header) {
    std::optional<std::string_view> line = HeaderLine(header, "Location:");
    if (!line)
        line = HeaderLine(header, "Content-Location:");
    if (!line)
        return std::nullopt;
    // Keeps everything after the first ':' of the line, blanks included: "Location: /a" gives "
    // /a".
    return std::string(line->substr(line->find(':') + 1));
}

bool HttpIsChunked(std::string_view header) {
    std::optional<std::string_view> line = HeaderLine(header, "Transfer-Encoding:");
    return line && FindNoCase(*line, "chunked") != std::string_view::npos;
}

int64_t HttpContentLength(std::string_view header) {
    std::optional<std::string_view> line = HeaderLine(header, "Content-Length:");
    if (!line)
        return -1;
    // Reads after the line's last ':', so "Content-Length: 42" gives 42; a negative number passes
    // through as it is.
    return ReadHttpDecimal(line->substr(line->rfind(':') + 1)).value_or(-1);
}

int64_t HttpContentRangeTotal(std::string_view header) {
    std::optional<std::string_view> line = HeaderLine(header, "Content-Range:");
    if (!line)
        return -1;
    // "bytes 0-99/1000" gives 1000.
    size_t slash = line->rfind('/');
    if (slash == std::string_view::npos)
        return -1;
    return ReadHttpDecimal(line->substr(slash + 1)).value_or(-1);
}

} // namespace http
