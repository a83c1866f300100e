#pragma once
// Fetching the catalogue text: the request with its fixed headers, and the decoding of the
// reply body (gzip or zlib, a chunk-size line before the compressed data, a byte-order mark).
#include <string>
#include <string_view>

#include "http/HttpClient.h"

namespace app {

// The extra headers of the catalogue request (sent in byte-wise order of name).
const http::HttpHeaders& CatalogueRequestHeaders();

// GETs `url` (3 attempts of 3000 ms) and decodes the body into `text`. Returns the HTTP status
// of the last attempt (-1 when none parsed); for any status but 200 `text` is empty.
int HttpGetText(const std::string& url, std::string& text);

// The text of a reply body. A header text holding "gzip" marks the body as compressed: it is
// inflated (gzip or zlib, detected), and when that fails inflated again from after a "\r\n"
// within its first 50 bytes; an inflated text shorter than 3 bytes, or longer than
// `limit`, gives "". A leading UTF-8 byte-order mark is dropped and the text ends at its first
// zero byte.
std::string DecodeCatalogueBody(std::string_view header, std::string_view body, size_t limit);

} // namespace app
