/*
 * Decides when a response body has ended by running a small state machine over the body bytes as
 * they arrive. A Content-Length body stays in Length and counts down. A chunked body cycles Size
 * (hex digits), SizeLine (an extension up to LF), Data (counting down) and DataEnd (the CRLF) back
 * to Size. A zero size leads to TrailerStart and TrailerLine until an empty line reaches Done.
 * Done and Open are final: the constructor or Feed can enter them, nothing leaves them, and Feed
 * stops looping once either is reached.
 */
#include "http/HttpBodyEnd.h"

#include <algorithm>

#include "platform/Text.h"

namespace http {

namespace {
// The cap is checked after every digit, so remaining_ is at most 2^56 before a multiply by 16 and
// at most 2^60 + 15 after it, which never overflows int64_t.
constexpr int64_t kMaxChunkSize = INT64_C(1) << 56; // larger sizes are framing errors
} // namespace

// A response with neither chunked framing nor a non-negative length keeps the default Open, so it
// is never complete.
HttpBodyEnd::HttpBodyEnd(const HttpResponse& response) {
    // The chunked framing wins over a length given beside it.
    if (response.chunked) {
        state_ = State::Size;
    } else if (response.contentLength >= 0) {
        remaining_ = response.contentLength;
        // A zero length is complete before any byte arrives.
        state_ = remaining_ == 0 ? State::Done : State::Length;
    }
}

// Called on the LF of a size line; remaining_ then holds the parsed chunk size.
void HttpBodyEnd::EndSizeLine() {
    if (!sizeDigits_) {
        state_ = State::Open; // no size: the end cannot be told
        return;
    }
    // A size of 0 marks the last chunk, so the trailer follows; any other size leaves remaining_
    // as the chunk's byte count for Data.
    state_ = remaining_ == 0 ? State::TrailerStart : State::Data;
}

bool HttpBodyEnd::Feed(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && state_ != State::Done && state_ != State::Open) {
        char c = bytes[i];
        switch (state_) {
        case State::Length: {
            // Takes as many bytes as are both due and present in one step; the continue skips the
            // ++i below because i has already advanced.
            int64_t take = std::min<int64_t>(remaining_, static_cast<int64_t>(bytes.size() - i));
            remaining_ -= take;
            i += static_cast<size_t>(take);
            if (remaining_ == 0)
                state_ = State::Done;
            continue;
        }
        case State::Size:
            // Digits accumulate in base 16: "1A" gives 1, then 1 * 16 + 10 = 26. remaining_ is 0
            // here, set by the constructor or left by Data counting down.
            if (int digit = platform::HexDigitValue(c); digit >= 0) {
                remaining_ = remaining_ * 16 + digit;
                sizeDigits_ = true;
                if (remaining_ > kMaxChunkSize)
                    state_ = State::Open;
            } else if (c == '\n') {
                EndSizeLine();
            } else if (c != '\r') {
                // SizeLine ignores everything up to LF, so digits after an extension are not
                // added: "5;x=1\r\n" gives a size of 5.
                state_ = State::SizeLine; // an extension (";name=value") or blanks
            }
            break;
        case State::SizeLine:
            if (c == '\n')
                EndSizeLine();
            break;
        case State::Data: {
            int64_t take = std::min<int64_t>(remaining_, static_cast<int64_t>(bytes.size() - i));
            remaining_ -= take;
            i += static_cast<size_t>(take);
            if (remaining_ == 0)
                state_ = State::DataEnd;
            continue;
        }
        // A CR before the LF is optional. sizeDigits_ is reset so the next size line must bring
        // its own digits.
        case State::DataEnd:
            if (c == '\n') {
                state_ = State::Size;
                sizeDigits_ = false;
            } else if (c != '\r') {
                state_ = State::Open; // data longer than its size said
            }
            break;
        // An LF at a line start is the empty line that ends the trailer; any other text is a
        // trailer field, skipped up to its LF.
        case State::TrailerStart:
            if (c == '\n')
                state_ = State::Done;
            else if (c != '\r')
                state_ = State::TrailerLine;
            break;
        case State::TrailerLine:
            if (c == '\n')
                state_ = State::TrailerStart;
            break;
        case State::Done:
        case State::Open:
            break;
        }
        // Every state other than Length and Data consumes exactly one byte per pass.
        ++i;
    }
    // Bytes after the end are not examined.
    return complete();
}

} // namespace http
