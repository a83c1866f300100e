#include "platform/Socket.h"

#include "platform/LastError.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

timeval ToTimeval(int ms) {
    timeval tv{};
    if (ms > 0) {
        tv.tv_sec = ms / 1000;
        tv.tv_usec = (ms % 1000) * 1000;
    }
    return tv; // zero: no limit
}

int Fd(SocketHandle socket) {
    return static_cast<int>(socket);
}

SocketResult Failure(SocketStatus status, int code) {
    SocketResult result;
    result.status = status;
    result.code = code;
    return result;
}

// Keeps SIGPIPE from the calling thread while it lives: sendfile has no MSG_NOSIGNAL, and a peer
// that went away must fail the call, not end the process. A SIGPIPE raised meanwhile is taken
// back before the thread's own mask returns, unless one was already waiting before.
class NoPipeSignal {
public:
    NoPipeSignal() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        waitingBefore_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
    }
    ~NoPipeSignal() {
        if (broken_ && !waitingBefore_) {
            timespec none{};
            while (sigtimedwait(&pipe_, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    NoPipeSignal(const NoPipeSignal&) = delete;
    NoPipeSignal& operator=(const NoPipeSignal&) = delete;
    void NoteBroken() { broken_ = true; }

private:
    sigset_t pipe_{};
    sigset_t saved_{};
    bool waitingBefore_ = false;
    bool broken_ = false;
};

// Closes a descriptor at the end of a scope.
struct FdGuard {
    int fd;
    ~FdGuard() {
        if (fd >= 0)
            close(fd);
    }
};

} // namespace

SocketResult OpenTcpSocket(SocketHandle* socket) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    *socket = fd < 0 ? kNoSocket : fd;
    return fd < 0 ? Failure(SocketStatus::Failed, errno) : SocketResult{};
}

void SetSocketTimeouts(SocketHandle socket, int sendMs, int receiveMs) {
    timeval send = ToTimeval(sendMs);
    timeval receive = ToTimeval(receiveMs);
    setsockopt(Fd(socket), SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send);
    setsockopt(Fd(socket), SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);
}

void SetSocketReuseAddress(SocketHandle socket, int value) {
    setsockopt(Fd(socket), SOL_SOCKET, SO_REUSEADDR, &value, sizeof value);
}

SocketResult ResolveIpv4(const std::string& host, uint32_t* address, std::string* dotted) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found)
        return Failure(SocketStatus::Failed, rc == EAI_SYSTEM ? errno : rc);
    sockaddr_in first{};
    std::memcpy(&first, found->ai_addr, sizeof first);
    freeaddrinfo(found);
    *address = first.sin_addr.s_addr;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &first.sin_addr, text, sizeof text);
    *dotted = text;
    return {};
}

SocketResult ConnectIpv4(SocketHandle socket, uint32_t address, uint16_t port) {
    if (socket == kNoSocket)
        return Failure(SocketStatus::Failed, EBADF);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    if (connect(Fd(socket), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
        return Failure(SocketStatus::Failed, errno);
    return {};
}

SocketResult SendAll(SocketHandle socket, std::string_view bytes) {
    if (socket == kNoSocket)
        return Failure(SocketStatus::Failed, EBADF);
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a peer that went away is a failed send, not a signal that ends the process.
        ssize_t sent = send(Fd(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return Failure(SocketStatus::Failed, sent < 0 ? errno : EPIPE);
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return {};
}

SocketResult ReceiveSome(SocketHandle socket, char* buffer, size_t size, int timeoutMs) {
    if (socket == kNoSocket)
        return Failure(SocketStatus::Failed, EBADF);
    // Data already waiting is taken at once; only an empty socket waits for the time-out. The
    // wait is a poll, not a select, so no descriptor number is out of its reach.
    ssize_t got = recv(Fd(socket), buffer, size, MSG_DONTWAIT);
    while (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        pollfd readable{Fd(socket), POLLIN, 0};
        int ready = poll(&readable, 1, timeoutMs < 0 ? -1 : timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return Failure(SocketStatus::TimedOut, ETIMEDOUT);
        if (ready < 0)
            break;
        got = recv(Fd(socket), buffer, size, MSG_DONTWAIT);
    }
    if (got < 0)
        return Failure(SocketStatus::Failed, errno);
    SocketResult result;
    result.bytes = static_cast<size_t>(got);
    if (got == 0)
        result.status = SocketStatus::PeerClosed;
    return result;
}

int CloseSocket(SocketHandle socket) {
    return close(Fd(socket)) == 0 ? 0 : errno;
}

void ShutdownSocket(SocketHandle socket) {
    if (socket != kNoSocket)
        shutdown(Fd(socket), SHUT_RDWR);
}

SocketResult SendFileRange(SocketHandle socket, const std::string& path, uint64_t offset,
                           uint64_t count) {
    if (socket == kNoSocket)
        return Failure(SocketStatus::Failed, EBADF);
    FdGuard file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return Failure(SocketStatus::Failed, errno);
    // The kernel copies file to socket: large files on loopback go as fast as the client reads.
    NoPipeSignal noPipe;
    off_t at = static_cast<off_t>(offset);
    while (count > 0) {
        ssize_t sent = sendfile(Fd(socket), file.fd, &at, static_cast<size_t>(count));
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
            int err = sent < 0 ? errno : EIO; // 0: the file ends inside the range
            if (err == EPIPE)
                noPipe.NoteBroken();
            return Failure(SocketStatus::Failed, err);
        }
        count -= static_cast<uint64_t>(sent);
    }
    return {};
}

uint32_t SocketErrorAsLastError(int code) {
    return ErrorFromErrno(code);
}

SocketResult ListenLoopback(SocketHandle* socket, uint16_t* port, uint16_t wanted) {
    SocketResult opened = OpenTcpSocket(socket);
    if (!opened.ok())
        return opened;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(wanted);
    // Without it a restarted server could not take its port while old connections linger.
    SetSocketReuseAddress(*socket, 1);
    socklen_t length = sizeof at;
    if (bind(Fd(*socket), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        listen(Fd(*socket), 128) != 0 ||
        getsockname(Fd(*socket), reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        int err = errno;
        close(Fd(*socket));
        *socket = kNoSocket;
        return Failure(SocketStatus::Failed, err);
    }
    *port = ntohs(at.sin_port);
    return {};
}

SocketResult AcceptConnection(SocketHandle listener, SocketHandle* connection, int timeoutMs) {
    *connection = kNoSocket;
    pollfd readable{Fd(listener), POLLIN, 0};
    int ready;
    do {
        ready = poll(&readable, 1, timeoutMs < 0 ? -1 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return Failure(SocketStatus::TimedOut, ETIMEDOUT);
    int fd = ready < 0 ? -1 : accept4(Fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return Failure(SocketStatus::Failed, errno);
    *connection = fd;
    return {};
}

} // namespace platform
