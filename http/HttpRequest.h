#pragma once
// An in-memory request with redirects and attempts: GET with extra headers, or POST when form
// fields are given.
#include <string>

#include "http/HttpClient.h"
#include "http/HttpFormField.h"

namespace http {

// Returns the HTTP status of the last attempt (-1 when it parsed none). The header text (without
// its closing blank line) and the body of the answering attempt land in the outputs. When an
// attempt got no body byte, the socket's failure kind and code are handed out and the next
// attempt runs; a 3XX answer moves to its target (when that parses as a URL) for the next
// attempt, so redirects are bounded by the attempts too.
int HttpRequest(const std::string& url, const HttpHeaders& headers, const HttpFormFields& fields,
                std::string& header, std::string& body, int attempts, int& failKind, int& failCode,
                int timeoutMs);

// Trims blanks at both ends of a redirect target; takes it as the new URL only when it parses.
// Returns whether `url` changed to the target.
bool FollowRedirect(std::string& url, std::string_view target);

} // namespace http
