#pragma once
// What the download service sends for one request: built from the request bytes, the route
// (none: 404) and the fault that applies, before anything is sent.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/download/BodySource.h"
#include "sim/download/DownloadRoute.h"

namespace sim {

struct Response {
    int64_t stallMs = -1; // 0 or more: answer nothing, wait this long, close
    std::string head;     // status line and headers (cut short for a cut-header fault)
    int64_t pauseMs = 0;  // pause between head and body
    BodySource body;
    int64_t first = 0; // slice of the body to send
    int64_t count = 0;
    bool spoil = false; // change every body byte
};

Response BuildResponse(std::string_view request, const Route* route,
                       const std::optional<Fault>& fault, uint16_t port);

// The path of the request line's target, without its query.
std::string RequestPath(std::string_view request);

// The value of a request header (name without the colon), trimmed, or nothing.
std::optional<std::string> RequestHeader(std::string_view request, std::string_view name);

} // namespace sim
