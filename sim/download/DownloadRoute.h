#pragma once
// What the download service answers for one path, and the faults it can be told to commit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

// A scripted misbehaviour, applied to the next requests of one path.
enum class FaultKind {
    CloseAfterBytes, // send the header and `value` body bytes, then close
    Stall,           // read the request, answer nothing for `value` ms, then close
    IgnoreRange,     // answer a ranged request with 200 and the whole body
    Status,          // answer with status `value` (404, 416, 500, ...) and a short body
    BadStatusLine,   // a status line without "HTTP/1."
    CutHeader,       // a header that ends before its blank line, then close
    WrongBytes,      // the right length, every body byte changed
    HeaderApart,     // the header alone, a pause of `value` ms, then the body
};

struct Fault {
    FaultKind kind = FaultKind::Status;
    int64_t value = 0;
    int times = 1; // requests it applies to; -1 for every request from now on
};

// "close_after", "stall", "ignore_range", "status", "bad_status_line", "cut_header",
// "wrong_bytes", "header_apart".
std::optional<FaultKind> FaultKindFromName(std::string_view name);

// How an in-memory body goes on the wire.
enum class BodyForm {
    AsIs,
    Gzip,        // gzip-compressed, "Content-Encoding: gzip"
    ChunkedGzip, // gzip-compressed, sent as one chunk of "Transfer-Encoding: chunked"
};

// "plain", "gzip", "chunked_gzip".
std::optional<BodyForm> BodyFormFromName(std::string_view name);

// The answer for one path: a file, or a body held in memory; with its status and headers.
// Header values may hold "{port}", replaced by the service's port when sent (redirect targets
// of a service on an ephemeral port).
struct Route {
    int status = 200;
    std::string file; // served from this file when set
    std::string body; // else this body
    std::vector<std::pair<std::string, std::string>> headers;
    bool ranges = true;        // answer "Range" with 206 / 416; false: always the whole body
    bool contentLength = true; // false: no "Content-Length:", the body ends with the connection
    BodyForm form = BodyForm::AsIs; // for an in-memory body
    bool portInBody = false;        // "{port}" in an in-memory body becomes the port too
    // After the answer the connection stays open until the client closes it or the service
    // stops, as a keep-alive server leaves it: a client that waits for the close waits in vain.
    bool keepOpen = false;
};

// A route answering with `body` held in memory.
Route BodyRoute(std::string body, int status = 200, bool ranges = true);

// The catalogue of the download service, served at this path.
inline constexpr std::string_view kCataloguePath = "/Zidiz/debVigilsafe.dat";
// A route serving a catalogue text in the given form, with "{port}" in it replaced by the
// service's port (so its file URLs name the service wherever it listens).
Route CatalogueRoute(std::string text, BodyForm form, bool keepOpen = false);

// The gzip form of `bytes`.
std::string GzipBytes(std::string_view bytes);

} // namespace sim
