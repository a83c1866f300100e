#pragma once
// Tells when a response body is complete without waiting for the peer to close: after
// "Content-Length" bytes, or after the last chunk (and its trailer) of a chunked body. The bytes
// themselves are not changed; a body whose end cannot be told (neither given, or a chunked
// framing that does not parse) is never complete and ends with the connection, as before.
#include <cstdint>
#include <string_view>

#include "http/HttpResponse.h"

namespace http {

class HttpBodyEnd {
public:
    explicit HttpBodyEnd(const HttpResponse& response);

    // Takes the next body bytes; true once the body is complete.
    bool Feed(std::string_view bytes);
    bool complete() const { return state_ == State::Done; }

private:
    enum class State {
        Length,
        Size,
        SizeLine,
        Data,
        DataEnd,
        TrailerStart,
        TrailerLine,
        Done,
        Open
    };

    void EndSizeLine();

    State state_ = State::Open;
    int64_t remaining_ = 0; // body bytes still due (Length), chunk bytes still due (Data)
    bool sizeDigits_ = false;
};

} // namespace http
