// The header values the client reads (redirect target, Content-Length, Content-Range total) on
// arbitrary header text: no crash, and a redirect target that stays within the header text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "http/HttpHeader.h"
#include "http/HttpRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view header(reinterpret_cast<const char*>(data), size);
    if (std::optional<std::string> target = http::HttpRedirectTarget(header)) {
        if (target->size() > header.size() || target->find("\r\n") != std::string::npos)
            abort();
        std::string url = "http://a.b/";
        http::FollowRedirect(url, *target);
    }
    (void)http::HttpContentLength(header);
    (void)http::HttpContentRangeTotal(header);
    (void)http::HttpHeaderText(header);
    return 0;
}
