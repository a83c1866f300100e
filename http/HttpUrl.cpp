#include "http/HttpUrl.h"

#include <mutex>

#include "platform/Text.h"

#include "http/HttpNumber.h"

namespace http {

namespace {

// One process-wide message, as the callers only test the result and may read the reason; the
// lock keeps two threads that refuse URLs at once from tearing the text.
std::mutex gMessageLock;
std::string gMessage;

int Refuse(std::string message) {
    std::lock_guard<std::mutex> guard(gMessageLock);
    gMessage = std::move(message);
    return 1;
}

// Control characters and blanks in the host, or control characters in the path, would end the
// request line or the Host line early and let the URL add header lines of its own.
bool HasControl(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

} // namespace

int ParseHttpUrl(std::string_view url, std::string& host, int& port, std::string& path) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos)
        return Refuse("Wrong url: no protocol specified\n");
    std::string_view scheme = url.substr(0, colon);
    if (scheme != "http")
        return Refuse("Wrong protocol: " + std::string(scheme) + "\n");
    size_t slashes = url.find("//", colon);
    if (slashes == std::string_view::npos)
        return Refuse("Wrong url: no server specified\n");
    std::string_view rest = url.substr(slashes + 2);
    // The authority ends at the first "/": a ":" further on belongs to the path, not to a port.
    size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    size_t portColon = authority.find(':');
    std::string_view hostText = authority.substr(0, portColon);
    int parsedPort = port;
    if (portColon != std::string_view::npos) {
        // Read as "%d" reads it; no digits leave the preset port. A number no TCP port can have
        // would otherwise wrap to some other port.
        if (std::optional<int64_t> number = ReadHttpDecimal(authority.substr(portColon + 1))) {
            if (*number < 0 || *number > 65535)
                return Refuse("Wrong url: no server specified\n");
            parsedPort = static_cast<int>(*number);
        }
    }
    if (hostText.empty() || HasControl(hostText) || hostText.find(' ') != std::string_view::npos)
        return Refuse("Wrong url: no server specified\n");
    if (slash == std::string_view::npos)
        return Refuse("Wrong url: no file specified\n");
    std::string_view pathText = rest.substr(slash);
    if (HasControl(pathText))
        return Refuse("Wrong url: no file specified\n");
    host.assign(hostText);
    port = parsedPort;
    path.assign(pathText);
    return 0;
}

std::string LastHttpUrlMessage() {
    std::lock_guard<std::mutex> guard(gMessageLock);
    return gMessage;
}

int HttpUrl::Set(std::string_view text) {
    text = platform::TrimBlanks(text);
    std::string newHost;
    int newPort = 80;
    std::string newPath;
    int result = ParseHttpUrl(text, newHost, newPort, newPath);
    if (result != 0)
        return result;
    scheme = "http";
    host = std::move(newHost);
    port = newPort;
    path = newPath.substr(1);
    return 0;
}

} // namespace http
