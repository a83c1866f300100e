/*
 * Builds the bytes of one answer from a request, its route (null when none) and the fault taken
 * for it. RequestPath and RequestHeader pick the target and header values out of the raw request
 * text. BuildResponse starts from the route's status and body and falls back to a 404 body when
 * there is no route or its file does not open. A Status fault then swaps status and body, an
 * allowed Range narrows the body, and the head is written. Last come the faults that shorten,
 * delay or spoil the body; the caller sends what the Response describes.
 */
#include "sim/download/Response.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/Text.h"

namespace sim {

namespace {

char Lower(char c) {
    // ASCII only, which is enough for the header names it compares.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// "bytes=first-" or "bytes=first-last"; false for anything else (then the range is ignored).
bool ParseRange(const std::string& value, int64_t& first, int64_t& last) {
    long long a = 0, b = -1;
    int used = 0;
    // %n is reached only after the "-" was matched, so a value without one leaves used at 0 and
    // fails. "bytes=100-" gives first 100 and last -1; "bytes=100-199" gives last 199.
    if (sscanf(value.c_str(), "bytes=%lld-%n", &a, &used) < 1 || used == 0 || a < 0)
        return false;
    std::string rest = value.substr(static_cast<size_t>(used));
    if (!rest.empty() && (sscanf(rest.c_str(), "%lld", &b) != 1 || b < 0))
        return false;
    first = a;
    last = rest.empty() ? -1 : b;
    return true;
}

const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    default:
        // Statuses not listed, such as a 418 from a Status fault, still get a reason phrase, so
        // the status line keeps its three parts.
        return "Status";
    }
}

std::string ReplacePort(std::string value, uint16_t port) {
    const std::string mark = "{port}";
    // Every "{port}" is replaced; the port's digits never form the mark again, so the loop ends.
    for (size_t at; (at = value.find(mark)) != std::string::npos;)
        value.replace(at, mark.size(), std::to_string(port));
    return value;
}

// An in-memory body as it goes on the wire.
std::string MemoryBody(const Route& route, uint16_t port) {
    std::string body = route.portInBody ? ReplacePort(route.body, port) : route.body;
    if (route.form == BodyForm::AsIs)
        return body;
    std::string packed = GzipBytes(body);
    if (route.form == BodyForm::Gzip)
        return packed;
    char size[32];
    // The whole gzip stream goes out as one chunk with its size in hex, then the zero-size chunk
    // that ends the body; 300 packed bytes begin with "12c\r\n".
    snprintf(size, sizeof size, "%zx\r\n", packed.size());
    return size + packed + "\r\n0\r\n\r\n";
}

} // namespace

// The second word of the request line without its query: "GET /a.bin?x=1 HTTP/1.1" gives "/a.bin";
// a line without a space gives "".
std::string RequestPath(std::string_view request) {
    std::string_view line = request.substr(0, request.find("\r\n"));
    size_t space = line.find(' ');
    std::string_view target = space == std::string_view::npos ? "" : line.substr(space + 1);
    target = target.substr(0, target.find(' '));
    return std::string(target.substr(0, target.find('?')));
}

// Skips the request line and scans header lines up to the blank line or an unterminated line; the
// first match wins. The name is compared without regard to case and must be followed directly by
// the colon, and the value is trimmed of blanks.
std::optional<std::string> RequestHeader(std::string_view request, std::string_view name) {
    size_t pos = request.find("\r\n");
    while (pos != std::string_view::npos && pos + 2 < request.size()) {
        size_t start = pos + 2;
        size_t end = request.find("\r\n", start);
        if (end == std::string_view::npos || end == start)
            break;
        std::string_view line = request.substr(start, end - start);
        size_t colon = line.find(':');
        if (colon == name.size() &&
            std::equal(name.begin(), name.end(), line.begin(),
                       [](char a, char b) { return Lower(a) == Lower(b); })) {
            return std::string(platform::TrimBlanks(line.substr(colon + 1)));
        }
        pos = end;
    }
    return std::nullopt;
}

Response BuildResponse(std::string_view request, const Route* route,
                       const std::optional<Fault>& fault, uint16_t port) {
    auto faulty = [&](FaultKind kind) { return fault && fault->kind == kind; };
    int64_t faultValue = fault ? fault->value : 0;
    Response response;
    // A stall is decided before anything else, so no head is built; a negative value waits 0 ms.
    if (faulty(FaultKind::Stall)) {
        response.stallMs = std::max<int64_t>(0, faultValue);
        return response;
    }

    int status = route ? route->status : 404;
    bool ranges = route && route->ranges;
    // An empty file name means an in-memory body; a file that fails to open leaves found false and
    // falls to the 404 below.
    bool found =
        route && (route->file.empty() ? (response.body.SetMemory(MemoryBody(*route, port)), true)
                                      : response.body.OpenFile(route->file));
    bool chunked = found && route->file.empty() && route->form == BodyForm::ChunkedGzip;
    if (!found) {
        status = 404;
        ranges = false;
        response.body.SetMemory("not found\n");
    }
    // Taken before a Status fault replaces the body, so a 416 fault still reports the real size.
    int64_t size = response.body.size();
    std::vector<std::pair<std::string, std::string>> headers;
    if (faulty(FaultKind::Status)) {
        status = static_cast<int>(faultValue);
        if (status == 416)
            headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        response.body.SetMemory("status " + std::to_string(status) + "\n");
        ranges = false;
    }
    response.count = response.body.size();

    std::optional<std::string> range = RequestHeader(request, "Range");
    int64_t rangeFirst = 0, rangeLast = -1;
    // A range applies only to a 200 on a route with ranges on, without an IgnoreRange fault, and
    // with a Range header that parses; otherwise the whole body is sent.
    if (status == 200 && ranges && !faulty(FaultKind::IgnoreRange) && range &&
        ParseRange(*range, rangeFirst, rangeLast)) {
        // With size 1000: "bytes=1000-" and "bytes=5-3" give 416. "bytes=500-" gives 206 for
        // 500-999 with count 500, and "bytes=900-2000" is cut to 900-999 with count 100.
        if (rangeFirst >= size || (rangeLast >= 0 && rangeLast < rangeFirst)) {
            status = 416;
            headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
            // The body stays open, but no byte of it is sent with the 416.
            response.count = 0;
        } else {
            int64_t last = rangeLast < 0 || rangeLast >= size ? size - 1 : rangeLast;
            status = 206;
            response.first = rangeFirst;
            response.count = last - rangeFirst + 1;
            headers.emplace_back("Content-Range", "bytes " + std::to_string(rangeFirst) + "-" +
                                                      std::to_string(last) + "/" +
                                                      std::to_string(size));
        }
    }

    std::string& head = response.head;
    head = (faulty(FaultKind::BadStatusLine) ? "XTTP/1.1 " : "HTTP/1.1 ") + std::to_string(status) +
           " " + Reason(status) + "\r\n";
    if (faulty(FaultKind::Status))
        chunked = false;
    // Content-Length carries count, so a 206 announces the range's length; chunked bodies never
    // get one, and a route with contentLength off gets none unless a Status fault is active.
    if (!chunked && (!route || route->contentLength || faulty(FaultKind::Status)))
        head += "Content-Length: " + std::to_string(response.count) + "\r\n";
    // The head ends without its blank line and no body follows.
    if (faulty(FaultKind::CutHeader)) {
        response.count = 0; // the head ends here, before its blank line
        return response;
    }
    if (ranges)
        head += "Accept-Ranges: bytes\r\n";
    for (const auto& [name, value] : headers)
        head += name + ": " + value + "\r\n";
    if (route)
        for (const auto& [name, value] : route->headers)
            head += name + ": " + ReplacePort(value, port) + "\r\n";
    // Only in-memory bodies are packed here; file routes name their encoding through their own
    // headers. A Status fault replaced the body with plain text, so it gets no encoding header.
    if (found && route->file.empty() && route->form != BodyForm::AsIs &&
        !faulty(FaultKind::Status)) {
        head += "Content-Encoding: gzip\r\n";
        if (chunked)
            head += "Transfer-Encoding: chunked\r\n";
    }
    head +=
        route && route->keepOpen ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";

    if (faulty(FaultKind::CloseAfterBytes))
        response.count = std::min(response.count, std::max<int64_t>(0, faultValue));
    if (faulty(FaultKind::HeaderApart))
        response.pauseMs = faultValue > 0 ? faultValue : 100;
    response.spoil = faulty(FaultKind::WrongBytes);
    return response;
}

} // namespace sim
