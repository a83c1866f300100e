// TCP sockets over Winsock 2.2. Error codes are Winsock's own (WSAGetLastError).
#include "platform/Socket.h"

#include <algorithm>
#include <vector>
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/win32/Windows.h"

namespace platform {

namespace {

// Winsock is started once for the process and stays up until it ends (threads may still use
// sockets while static destructors run).
bool StartWinsock() {
    // The lambda runs once, on the first call from any thread, since initialising a function-local
    // static is thread-safe; a failed start is kept too, so every later call reports failure
    // without trying again.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// Turns the interface's handle back into a SOCKET; OpenTcpSocket and AcceptConnection store the
// SOCKET value unchanged, so this cast recovers it.
SOCKET Native(SocketHandle socket) {
    return static_cast<SOCKET>(socket);
}

// Only the status and code are set; success paths instead return a default-constructed result.
SocketResult Failure(SocketStatus status, int code) {
    SocketResult result;
    result.status = status;
    result.code = code;
    return result;
}

} // namespace

// On each failure *socket is set to kNoSocket, so passing it to CloseSocket afterwards returns
// WSAENOTSOCK instead of closing anything.
SocketResult OpenTcpSocket(SocketHandle* socket) {
    if (!StartWinsock()) {
        *socket = kNoSocket;
        return Failure(SocketStatus::Failed, WSANOTINITIALISED);
    }
    // Not inherited by started programs.
    SOCKET s =
        WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        *socket = kNoSocket;
        return Failure(SocketStatus::Failed, WSAGetLastError());
    }
    *socket = static_cast<SocketHandle>(s);
    return {};
}

// Zero and negative values both mean no limit: sendMs of -5 becomes 0.
void SetSocketTimeouts(SocketHandle socket, int sendMs, int receiveMs) {
    // Winsock takes the time-outs as milliseconds in a DWORD; 0 is no limit.
    DWORD send = sendMs > 0 ? static_cast<DWORD>(sendMs) : 0;
    DWORD receive = receiveMs > 0 ? static_cast<DWORD>(receiveMs) : 0;
    setsockopt(Native(socket), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&send),
               sizeof send);
    setsockopt(Native(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&receive),
               sizeof receive);
}

// The value goes to SO_REUSEADDR as given, so any nonzero value turns the option on;
// ListenLoopback does not use it.
void SetSocketReuseAddress(SocketHandle socket, int value) {
    setsockopt(Native(socket), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&value),
               sizeof value);
}

// Only the first IPv4 result is used, and *address stays in network byte order, the form
// ConnectIpv4 writes straight into sin_addr.
SocketResult ResolveIpv4(const std::string& host, uint32_t* address, std::string* dotted) {
    if (!StartWinsock())
        return Failure(SocketStatus::Failed, WSANOTINITIALISED);
    // No host is no address: the system's resolver would answer an empty name with this
    // machine's own addresses.
    if (host.empty())
        return Failure(SocketStatus::Failed, WSAHOST_NOT_FOUND);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    // A nonzero rc is returned as the code; a success with an empty list is reported as host not
    // found.
    if (rc != 0 || !found)
        return Failure(SocketStatus::Failed, rc != 0 ? rc : WSAHOST_NOT_FOUND);
    sockaddr_in first{};
    // The hints limit results to AF_INET, so ai_addr holds a sockaddr_in; it is copied out because
    // the list is freed next.
    memcpy(&first, found->ai_addr, sizeof first);
    freeaddrinfo(found);
    *address = first.sin_addr.s_addr;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &first.sin_addr, text, sizeof text);
    *dotted = text;
    return {};
}

// Only the port is converted with htons; the address must already be in network byte order, as
// ResolveIpv4 gives it.
SocketResult ConnectIpv4(SocketHandle socket, uint32_t address, uint16_t port) {
    if (socket == kNoSocket)
        return Failure(SocketStatus::Failed, WSAENOTSOCK);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    if (connect(Native(socket), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
        return Failure(SocketStatus::Failed, WSAGetLastError());
    return {};
}

SocketResult SendAll(SocketHandle socket, std::string_view bytes) {
    if (socket == kNoSocket)
        return Failure(SocketStatus::Failed, WSAENOTSOCK);
    // send takes an int length, so one call carries at most 2^30 bytes; a partial send moves the
    // view forward and the loop sends the rest. A return of 0 is reported as a reset connection.
    while (!bytes.empty()) {
        int chunk = static_cast<int>(std::min<size_t>(bytes.size(), 1u << 30));
        int sent = send(Native(socket), bytes.data(), chunk, 0);
        if (sent <= 0)
            return Failure(SocketStatus::Failed, sent < 0 ? WSAGetLastError() : WSAECONNRESET);
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return {};
}

SocketResult ReceiveSome(SocketHandle socket, char* buffer, size_t size, int timeoutMs) {
    if (socket == kNoSocket)
        return Failure(SocketStatus::Failed, WSAENOTSOCK);
    // Only an empty socket waits: a poll for readability first, then one receive.
    WSAPOLLFD readable{};
    readable.fd = Native(socket);
    readable.events = POLLRDNORM;
    // A negative timeoutMs waits without limit; 0 checks once and returns TimedOut at once if
    // nothing is waiting.
    int ready = WSAPoll(&readable, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready == 0)
        return Failure(SocketStatus::TimedOut, WSAETIMEDOUT);
    if (ready < 0)
        return Failure(SocketStatus::Failed, WSAGetLastError());
    int got = recv(Native(socket), buffer, static_cast<int>(std::min<size_t>(size, 1u << 30)), 0);
    if (got < 0)
        return Failure(SocketStatus::Failed, WSAGetLastError());
    SocketResult result;
    result.bytes = static_cast<size_t>(got);
    // recv returns 0 when the peer has closed its sending side: bytes stays 0 and the status
    // becomes PeerClosed.
    if (got == 0)
        result.status = SocketStatus::PeerClosed;
    return result;
}

// Returns 0 or the Winsock code; kNoSocket gives WSAENOTSOCK without a system call.
int CloseSocket(SocketHandle socket) {
    if (socket == kNoSocket)
        return WSAENOTSOCK;
    return closesocket(Native(socket)) == 0 ? 0 : WSAGetLastError();
}

// Ends both directions but keeps the handle, so CloseSocket is still needed afterwards.
void ShutdownSocket(SocketHandle socket) {
    if (socket != kNoSocket)
        shutdown(Native(socket), SD_BOTH);
}

// Sends count bytes starting at offset; a count of 0 opens the file and seeks, then sends nothing.
// The share flags let others write, rename or delete the file during the send.
SocketResult SendFileRange(SocketHandle socket, const std::string& path, uint64_t offset,
                           uint64_t count) {
    if (socket == kNoSocket)
        return Failure(SocketStatus::Failed, WSAENOTSOCK);
    HANDLE file = CreateFileW(win32::WidePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    // File failures put a system error number in the code field, not a Winsock code.
    if (file == INVALID_HANDLE_VALUE)
        return Failure(SocketStatus::Failed, static_cast<int>(::GetLastError()));
    // Read in pieces and sent as they come; the file is closed on every way out.
    struct Closer {
        HANDLE handle;
        ~Closer() { CloseHandle(handle); }
    } closer{file};
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN))
        return Failure(SocketStatus::Failed, static_cast<int>(::GetLastError()));
    // 64 KiB pieces: a count of 100000 goes out as 65536 bytes, then 34464.
    std::vector<char> piece(1 << 16);
    while (count > 0) {
        DWORD want = static_cast<DWORD>(std::min<uint64_t>(count, piece.size()));
        DWORD got = 0;
        if (!ReadFile(file, piece.data(), want, &got, nullptr))
            return Failure(SocketStatus::Failed, static_cast<int>(::GetLastError()));
        // The bytes read before the end have already been sent when this error is returned.
        if (got == 0) // the file ends inside the range
            return Failure(SocketStatus::Failed, ERROR_HANDLE_EOF);
        SocketResult sent = SendAll(socket, std::string_view(piece.data(), got));
        if (!sent.ok())
            return sent;
        count -= got;
    }
    return {};
}

uint32_t SocketErrorAsLastError(int code) {
    return static_cast<uint32_t>(code); // Winsock's codes are last-error values
}

// A wanted port of 0 lets the system pick a free one, and getsockname then reads the chosen port
// into *port. Binding to the loopback address keeps connections local to this machine.
SocketResult ListenLoopback(SocketHandle* socket, uint16_t* port, uint16_t wanted) {
    SocketResult opened = OpenTcpSocket(socket);
    if (!opened.ok())
        return opened;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(wanted);
    // Left without the address-reuse option: on this system it would let another program take
    // the port from under the server.
    int length = sizeof at;
    // On any of the three failures the socket is closed and *socket reset, so the caller has
    // nothing to release.
    if (bind(Native(*socket), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        listen(Native(*socket), 128) != 0 ||
        getsockname(Native(*socket), reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        int err = WSAGetLastError();
        closesocket(Native(*socket));
        *socket = kNoSocket;
        return Failure(SocketStatus::Failed, err);
    }
    *port = ntohs(at.sin_port);
    return {};
}

SocketResult AcceptConnection(SocketHandle listener, SocketHandle* connection, int timeoutMs) {
    *connection = kNoSocket;
    WSAPOLLFD readable{};
    readable.fd = Native(listener);
    readable.events = POLLRDNORM;
    int ready = WSAPoll(&readable, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready == 0)
        return Failure(SocketStatus::TimedOut, WSAETIMEDOUT);
    // When the poll itself fails, accept is skipped and the poll's Winsock error is returned.
    SOCKET s = ready < 0 ? INVALID_SOCKET : accept(Native(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET)
        return Failure(SocketStatus::Failed, WSAGetLastError());
    // Clears inheritance on the accepted socket, as OpenTcpSocket does for its own, so started
    // programs cannot hold connections open.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    *connection = static_cast<SocketHandle>(s);
    return {};
}

} // namespace platform
