#pragma once
// TCP stream sockets over IPv4, as the HTTP client and the device layer use them. Every call
// reports what happened and, for a failure, the system's own error code, so callers can keep the
// code the way they report it. Blocking sockets; waits are bounded by the time-outs given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// An open socket: the backend's descriptor, opaque to callers.
using SocketHandle = std::intptr_t;
constexpr SocketHandle kNoSocket = -1;

enum class SocketStatus {
    Done,       // the call did what was asked
    TimedOut,   // nothing arrived within the time-out
    PeerClosed, // the peer ended the connection (a receive of no bytes)
    Failed,     // `code` holds the system's error code
};

struct SocketResult {
    SocketStatus status = SocketStatus::Done;
    int code = 0; // the system's error code for Failed and TimedOut; the resolver's for a look-up
    size_t bytes = 0; // received by ReceiveSome
    bool ok() const { return status == SocketStatus::Done; }
};

// A new TCP socket, not inherited by started programs.
SocketResult OpenTcpSocket(SocketHandle* socket);
// The kernel's own send and receive time-outs in milliseconds (0 or less: none); the send time-out
// also bounds connect. Errors are ignored: a socket without them still works, only waits longer.
void SetSocketTimeouts(SocketHandle socket, int sendMs, int receiveMs);
// The address-reuse option with the given value.
void SetSocketReuseAddress(SocketHandle socket, int value);
// The first IPv4 address of `host`, in network byte order, and its dotted text.
SocketResult ResolveIpv4(const std::string& host, uint32_t* address, std::string* dotted);
SocketResult ConnectIpv4(SocketHandle socket, uint32_t address, uint16_t port);
// Sends every byte; a peer that went away is a failure, never a signal that ends the process.
SocketResult SendAll(SocketHandle socket, std::string_view bytes);
// Takes what is waiting, up to `size` bytes; only an empty socket waits, up to `timeoutMs`
// (negative: no limit).
SocketResult ReceiveSome(SocketHandle socket, char* buffer, size_t size, int timeoutMs);
// 0, or the system's error code (a socket that is not open is one).
int CloseSocket(SocketHandle socket);
// Ends both directions of a connection without closing it: a send or receive blocked on it in
// another thread returns (a server that stops). The socket still needs CloseSocket.
void ShutdownSocket(SocketHandle socket);
// A socket call's error code as a last-error value: the code itself where sockets share the
// last error (Windows), the nearest Windows error number for an errno value elsewhere.
uint32_t SocketErrorAsLastError(int code);

// Sends bytes [offset, offset + count) of the file at `path`; the system copies file to socket
// itself where it can. A file that cannot be opened or ends inside the range is Failed. A peer
// that went away is a failure, never a signal that ends the process.
SocketResult SendFileRange(SocketHandle socket, const std::string& path, uint64_t offset,
                           uint64_t count);

// A socket listening on 127.0.0.1 at port `wanted` (0: an ephemeral one), whose number *port
// receives (local servers: tests and the simulated world). On POSIX systems a port that a closed
// server's connections still linger on can be taken again at once.
SocketResult ListenLoopback(SocketHandle* socket, uint16_t* port, uint16_t wanted = 0);
// The next connection to a listening socket, waiting up to `timeoutMs` (negative: no limit).
SocketResult AcceptConnection(SocketHandle listener, SocketHandle* connection, int timeoutMs);

} // namespace platform
