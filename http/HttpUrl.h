#pragma once
// The URL record of the HTTP client and its parser. Only the "http" scheme exists.
#include <string>
#include <string_view>

namespace http {

// Splits an "http://host[:port]/path" URL into host, port and path (path with its leading "/").
// Returns 0 on success, 1 on failure; a failure leaves its reason in the process-wide message
// (see LastHttpUrlMessage) and the out values as they were, except that a port may be set.
// A port that is not a number leaves `port` unchanged, so the caller's preset holds.
int ParseHttpUrl(std::string_view url, std::string& host, int& port, std::string& path);

// The reason of the last refused URL, e.g. "Wrong url: no file specified\n"; empty before any.
std::string LastHttpUrlMessage();

struct HttpUrl {
    std::string scheme; // "http" once set
    std::string host;
    int port = 0;
    std::string path; // without its leading "/"

    // Trims blanks at both ends and parses; on failure the record keeps its old values and the
    // parser's result (1) is returned.
    int Set(std::string_view text);
};

} // namespace http
