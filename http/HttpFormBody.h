#pragma once
// The body of a POST: URL-encoded pairs, or a multipart form as soon as one field is a file.
// The same routine counts the length for "Content-Length" and, in a second pass, sends.
#include <cstdint>
#include <string>
#include <string_view>

#include "http/HttpFormField.h"

namespace http {

class HttpClient;

// "-------------------------" (25 hyphens) + the time in milliseconds since 1970.
std::string HttpFormBoundary(int64_t millisecondsSinceEpoch);

// Adds up the body's length into `length` (set from 0); with `send` also sends the bytes on the
// client's open connection. Names and values go out unescaped. A file that cannot be opened
// gives an empty part in both passes, so length and bytes sent agree.
void HttpFormBody(HttpClient& client, bool multipart, std::string_view boundary,
                  const HttpFormFields& fields, uint64_t& length, bool send);

} // namespace http
