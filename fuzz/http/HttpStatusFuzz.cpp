// The status line of a response's first chunk: no crash, and a status that only the documented
// values can take (-1 incomplete, 400 malformed, else a non-negative number).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "http/HttpHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view response(reinterpret_cast<const char*>(data), size);
    int status = http::ParseHttpStatus(response);
    bool complete = response.find("\r\n\r\n") != std::string_view::npos;
    if (!complete && status != -1)
        abort();
    if (complete && status < 0)
        abort();
    return 0;
}
