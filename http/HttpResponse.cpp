/*
 * Splits a first chunk once into its status, header, leading body bytes and body-end hints; the
 * views borrow the chunk's memory, so the chunk must outlive the result.
 */
#include "http/HttpResponse.h"

#include "http/HttpHeader.h"
#include "platform/Text.h"

namespace http {

std::optional<HttpResponse> SplitHttpResponse(std::string_view chunk) {
    std::optional<std::string_view> header = HttpHeaderText(chunk);
    if (!header)
        return std::nullopt;
    HttpResponse response;
    response.status = ParseHttpStatus(chunk);
    response.header = *header;
    // The extra 4 skips the "\r\n\r\n" that ended the header, so the body starts just after it.
    response.body = chunk.substr(header->size() + 4);
    if (response.status >= 300 && response.status <= 399) {
        if (std::optional<std::string> target = HttpRedirectTarget(*header))
            response.redirectTarget = std::string(platform::TrimBlanks(*target));
    }
    response.contentLength = HttpContentLength(*header);
    response.chunked = HttpIsChunked(*header);
    return response;
}

} // namespace http
