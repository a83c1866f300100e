// Local sockets on Winsock: loopback TCP throughout, the endpoint's port kept in a file.
#include "platform/LocalSocket.h"

#include <charconv>
#include <optional>
#include <vector>

#include "platform/Files.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/win32/Windows.h"

namespace platform {

namespace {

// Builds a failed result carrying a system or Winsock error number. When reason is given, that
// number's system message is written there too.
SocketResult Failure(int code, std::string* reason = nullptr) {
    SocketResult result;
    result.status = SocketStatus::Failed;
    result.code = code;
    if (reason)
        *reason = win32::SystemMessage(static_cast<DWORD>(code));
    return result;
}

uint32_t Loopback() {
    return htonl(INADDR_LOOPBACK);
}

constexpr std::string_view kEndpointPrefix = "127.0.0.1:";

// The port an endpoint file names, or 0 when the text is no endpoint's.
uint16_t PortOf(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text.substr(0, kEndpointPrefix.size()) != kEndpointPrefix)
        return 0;
    text.remove_prefix(kEndpointPrefix.size());
    unsigned port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc{} || end != text.data() + text.size() || port == 0 || port > 65535)
        return 0;
    return static_cast<uint16_t>(port);
}

// The port of the endpoint file at `path`: 0 with *what set when the path holds something else,
// 0 with *what empty when it holds nothing.
uint16_t ReadEndpoint(const std::string& path, const char** what) {
    *what = nullptr;
    if (!PathExists(path))
        return 0;
    std::optional<std::string> text;
    // A folder at the path is not read, so it too is reported as not an endpoint file.
    if (!IsDirectory(path))
        text = ReadWholeFile(path);
    uint16_t port = text ? PortOf(*text) : 0;
    if (port == 0)
        *what = "is not an endpoint file";
    return port;
}

SocketResult ConnectLoopback(uint16_t port, SocketHandle* socket) {
    SocketResult opened = OpenTcpSocket(socket);
    if (!opened.ok())
        return opened;
    SocketResult connected = ConnectIpv4(*socket, Loopback(), port);
    // A failed connect closes the new socket and leaves kNoSocket, so callers release only what
    // succeeded.
    if (!connected.ok()) {
        CloseSocket(*socket);
        *socket = kNoSocket;
    }
    return connected;
}

} // namespace

SocketResult OpenSocketPair(SocketHandle* first, SocketHandle* second) {
    *first = *second = kNoSocket;
    SocketHandle listener;
    uint16_t port = 0;
    SocketResult result = ListenLoopback(&listener, &port);
    if (!result.ok())
        return result;
    // The pair is made by listening on a loopback port, connecting to it and accepting. The
    // listener is closed after the accept whether or not it succeeded.
    result = ConnectLoopback(port, first);
    if (result.ok())
        result = AcceptConnection(listener, second, 5000);
    CloseSocket(listener);
    if (result.ok()) {
        // Another local program could have connected to the short-lived listener first: the
        // accepted end must be the peer of ours.
        sockaddr_in ours{}, peer{};
        int ourLength = sizeof ours, peerLength = sizeof peer;
        // Compares our end's local port with the accepted socket's remote port. A mismatch means
        // another connection was accepted, and this is reported as refused.
        if (getsockname(static_cast<SOCKET>(*first), reinterpret_cast<sockaddr*>(&ours),
                        &ourLength) != 0 ||
            getpeername(static_cast<SOCKET>(*second), reinterpret_cast<sockaddr*>(&peer),
                        &peerLength) != 0 ||
            ours.sin_port != peer.sin_port)
            result = Failure(WSAECONNREFUSED);
    }
    if (!result.ok()) {
        // On any failure, every end that was opened is closed, so the caller gets kNoSocket in
        // both.
        for (SocketHandle* end : {first, second})
            if (*end != kNoSocket) {
                CloseSocket(*end);
                *end = kNoSocket;
            }
    }
    return result;
}

SocketResult WaitReadable(const SocketHandle* sockets, size_t count, int timeoutMs,
                          bool* readable) {
    std::vector<WSAPOLLFD> fds(count);
    for (size_t i = 0; i < count; ++i) {
        fds[i].fd = static_cast<SOCKET>(sockets[i]);
        fds[i].events = POLLRDNORM;
    }
    // Any negative timeout waits without limit.
    int ready = WSAPoll(fds.data(), static_cast<ULONG>(count), timeoutMs < 0 ? -1 : timeoutMs);
    if (ready < 0)
        return Failure(WSAGetLastError());
    // Hang-up and error count as readable, so the caller goes on to read and meets the closed or
    // failed state.
    for (size_t i = 0; i < count; ++i)
        readable[i] = (fds[i].revents & (POLLRDNORM | POLLHUP | POLLERR)) != 0;
    if (ready == 0) {
        SocketResult result;
        result.status = SocketStatus::TimedOut;
        result.code = WSAETIMEDOUT;
        return result;
    }
    return {};
}

SocketResult ListenLocalEndpoint(const std::string& path, SocketHandle* listener,
                                 std::string* reason) {
    *listener = kNoSocket;
    const char* what = nullptr;
    // An existing endpoint file is taken over only when a connection to its port is refused. An
    // accepted probe means a live listener, and any other connect error is returned as it is.
    if (uint16_t port = ReadEndpoint(path, &what); port != 0) {
        // An endpoint file: stale only when nobody accepts on its port any more.
        SocketHandle probe;
        SocketResult probed = ConnectLoopback(port, &probe);
        if (probed.ok()) {
            CloseSocket(probe);
            what = "is an endpoint another process listens on";
        } else if (probed.code != WSAECONNREFUSED) {
            return Failure(probed.code, reason);
        }
    }
    // If what is set here, the path is taken, either by a live endpoint or by something that is
    // not one. A missing path leaves what null.
    if (what) {
        *reason = what;
        return Failure(WSAEADDRINUSE);
    }
    uint16_t port = 0;
    SocketResult result = ListenLoopback(listener, &port);
    if (!result.ok()) {
        *reason = win32::SystemMessage(static_cast<DWORD>(result.code));
        return result;
    }
    // The endpoint file is written only once the listener is up, and through WriteFileAtomically,
    // so connecting processes read a complete line.
    if (!WriteFileAtomically(path, std::string(kEndpointPrefix) + std::to_string(port) + "\n")) {
        DWORD error = ::GetLastError();
        CloseSocket(*listener);
        *listener = kNoSocket;
        return Failure(static_cast<int>(error), reason);
    }
    return {};
}

SocketResult ConnectLocalEndpoint(const std::string& path, SocketHandle* socket,
                                  std::string* reason) {
    *socket = kNoSocket;
    const char* what = nullptr;
    uint16_t port = ReadEndpoint(path, &what);
    // No port and no what means the file is missing, reported as ERROR_FILE_NOT_FOUND. A path
    // holding something else is reported as refused.
    if (port == 0) {
        if (what) {
            *reason = what;
            return Failure(WSAECONNREFUSED);
        }
        return Failure(ERROR_FILE_NOT_FOUND, reason);
    }
    SocketResult result = ConnectLoopback(port, socket);
    if (!result.ok())
        *reason = win32::SystemMessage(static_cast<DWORD>(result.code));
    return result;
}

} // namespace platform
