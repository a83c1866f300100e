/*
 * Wraps Unix-domain stream sockets for local connections: socket pairs, waiting for readability,
 * listening on a path and connecting to it. Each call returns a SocketResult that is default on
 * success or carries Failed or TimedOut with an errno code, and the path calls can add readable
 * text through reason. ListenLocalEndpoint first clears a socket file left by a process that no
 * longer listens.
 */
#include "platform/LocalSocket.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

SocketResult Failure(int code, std::string* reason = nullptr) {
    SocketResult result;
    result.status = SocketStatus::Failed;
    result.code = code;
    // reason receives the text of the code only when the caller passed one.
    if (reason)
        *reason = strerror(code);
    return result;
}

// The address of a Unix socket at `path`; false when the path does not fit.
bool UnixAddress(const std::string& path, sockaddr_un* address) {
    *address = sockaddr_un{};
    // sun_path must hold the path and its terminating zero, so a path of exactly sizeof sun_path
    // bytes is refused.
    if (path.empty() || path.size() >= sizeof address->sun_path)
        return false;
    address->sun_family = AF_UNIX;
    memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Null when the path holds nothing or a stale socket (removed here); else why it stays.
const char* ClearStaleSocket(const std::string& path, const sockaddr_un& address,
                             std::string* reason) {
    struct stat st {};
    // Nothing exists at the path, so binding can go ahead.
    if (lstat(path.c_str(), &st) != 0)
        return nullptr;
    if (!S_ISSOCK(st.st_mode))
        return "is not a socket";
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        *reason = strerror(errno);
        return reason->c_str();
    }
    int rc = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    int err = errno;
    close(probe);
    // A successful connect means a live listener, and the socket is left alone.
    if (rc == 0)
        return "is a socket another process listens on";
    // ECONNREFUSED means the socket file has no listener; only in that case is the file removed.
    if (err != ECONNREFUSED) {
        *reason = strerror(err);
        return reason->c_str();
    }
    unlink(path.c_str());
    return nullptr;
}

} // namespace

SocketResult OpenSocketPair(SocketHandle* first, SocketHandle* second) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        *first = *second = kNoSocket;
        return Failure(errno);
    }
    *first = ends[0];
    *second = ends[1];
    return {};
}

SocketResult WaitReadable(const SocketHandle* sockets, size_t count, int timeoutMs,
                          bool* readable) {
    std::vector<pollfd> fds(count);
    // Each socket is polled for input only; poll reports error and hang-up anyway.
    for (size_t i = 0; i < count; ++i)
        fds[i] = {static_cast<int>(sockets[i]), POLLIN, 0};
    int ready;
    // A signal restarts the wait with the full timeout again.
    do {
        ready = poll(fds.data(), fds.size(), timeoutMs < 0 ? -1 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return Failure(errno);
    // Hang-up and error count as readable, so the caller's next read reports end of file or the
    // error.
    for (size_t i = 0; i < count; ++i)
        readable[i] = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    if (ready == 0) {
        SocketResult result;
        result.status = SocketStatus::TimedOut;
        result.code = ETIMEDOUT;
        return result;
    }
    return {};
}

SocketResult ListenLocalEndpoint(const std::string& path, SocketHandle* listener,
                                 std::string* reason) {
    *listener = kNoSocket;
    sockaddr_un address;
    if (!UnixAddress(path, &address))
        return Failure(ENAMETOOLONG, reason);
    std::string why;
    // Any refusal, including a failed probe, is reported as EADDRINUSE, with its text in reason.
    if (const char* refusal = ClearStaleSocket(path, address, &why)) {
        *reason = refusal;
        return Failure(EADDRINUSE);
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Failure(errno, reason);
    // The backlog of 8 limits how many connections can wait to be accepted.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0) {
        int err = errno;
        close(fd);
        return Failure(err, reason);
    }
    *listener = fd;
    return {};
}

SocketResult ConnectLocalEndpoint(const std::string& path, SocketHandle* socket,
                                  std::string* reason) {
    *socket = kNoSocket;
    sockaddr_un address;
    if (!UnixAddress(path, &address))
        return Failure(ENAMETOOLONG, reason);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Failure(errno, reason);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int err = errno;
        close(fd);
        return Failure(err, reason);
    }
    *socket = fd;
    return {};
}

} // namespace platform
