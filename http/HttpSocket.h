#pragma once
// One TCP stream socket of the HTTP client, over the platform layer's sockets, with its time-outs
// and the kind and system error code of its last failure.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Socket.h"

namespace http {

// What failed last; the numbers are part of what callers report.
enum HttpFailKind : int {
    kHttpFailNone = 0,
    kHttpFailCreate = 1,  // the socket cannot be created
    kHttpFailResolve = 2, // the host name cannot be resolved
    kHttpFailConnect = 4,
    kHttpFailSend = 6,
    kHttpFailTimeout = 7, // no data within the receive time-out
    kHttpFailReceive = 8,
    kHttpFailClosed = 9, // the peer closed the connection
};

class HttpSocket {
public:
    HttpSocket() = default;
    ~HttpSocket() { Close(); }
    HttpSocket(const HttpSocket&) = delete;
    HttpSocket& operator=(const HttpSocket&) = delete;
    // Moving hands the descriptor over; the source is left closed.
    HttpSocket(HttpSocket&& other) noexcept { *this = std::move(other); }
    HttpSocket& operator=(HttpSocket&& other) noexcept;

    // Opens the socket; both time-outs in milliseconds, -1 for none.
    bool Create(int sendTimeoutMs, int receiveTimeoutMs);
    // Resolves the host (first IPv4 address) and connects; remembers the dotted address.
    bool Connect(const std::string& host, int port);
    // Sends all bytes; false (kind 6) when the connection fails before they are out.
    bool Send(std::string_view bytes);
    // Waits up to the receive time-out for data and receives at most `maxBytes` (never more than
    // the buffer less its last byte); the data is always followed by a zero byte. Returns the
    // count, 0 when the peer closed (kind 9), -1 on time-out (kind 7) or failure (kind 8).
    int64_t Receive(std::span<char> buffer, size_t maxBytes);
    void Close();

    bool isOpen() const { return socket_ != platform::kNoSocket; }
    const std::string& address() const { return address_; }
    int failKind() const { return failKind_; }
    // errno of the failing call, or the resolver's code for kind 2.
    int failCode() const { return failCode_; }

private:
    bool Fail(int kind, int code);

    platform::SocketHandle socket_ = platform::kNoSocket;
    uint32_t ipv4_ = 0; // network order
    int port_ = 0;
    std::string address_;
    int sendTimeoutMs_ = -1;
    int receiveTimeoutMs_ = -1;
    int failKind_ = kHttpFailNone;
    int failCode_ = 0;
};

} // namespace http
