#pragma once
// The first chunk of a response taken apart once: status, header text, the body bytes that came
// with the header, the redirect target and how the body's end is told. Every reader of a
// response (the in-memory request and the file download) uses this one split.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace http {

struct HttpResponse {
    int status = -1;         // as ParseHttpStatus reads it
    std::string_view header; // without its closing blank line
    std::string_view body;   // what followed the blank line in the same chunk
    // The trimmed "Location:" (else "Content-Location:") of a 3XX answer; nothing otherwise.
    std::optional<std::string> redirectTarget;
    int64_t contentLength = -1; // -1 when not given
    bool chunked = false;       // "Transfer-Encoding: chunked": the body ends with its last chunk
};

// Nothing when the chunk does not hold a whole header ("\r\n\r\n"). The views point into `chunk`.
std::optional<HttpResponse> SplitHttpResponse(std::string_view chunk);

} // namespace http
