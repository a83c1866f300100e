// ParseHttpUrl and HttpUrl::Set on arbitrary text: no crash, and an accepted URL never carries
// a character that could end the request line or the Host line early.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "http/HttpUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string host;
    int port = 80;
    std::string path;
    if (http::ParseHttpUrl(text, host, port, path) == 0) {
        for (unsigned char c : host)
            if (c < 0x20 || c == 0x7F || c == ' ')
                abort();
        for (unsigned char c : path)
            if (c < 0x20 || c == 0x7F)
                abort();
        if (host.empty() || path.empty() || path[0] != '/' || port < 0 || port > 65535)
            abort();
    }
    http::HttpUrl url;
    url.Set(text);
    return 0;
}
