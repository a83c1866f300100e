#include "http/HttpSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace http {

namespace {

timeval ToTimeval(int ms) {
    timeval tv{};
    if (ms > 0) {
        tv.tv_sec = ms / 1000;
        tv.tv_usec = (ms % 1000) * 1000;
    }
    return tv; // zero: no limit
}

} // namespace

HttpSocket& HttpSocket::operator=(HttpSocket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        ipv4_ = other.ipv4_;
        port_ = other.port_;
        address_ = std::move(other.address_);
        sendTimeoutMs_ = other.sendTimeoutMs_;
        receiveTimeoutMs_ = other.receiveTimeoutMs_;
        failKind_ = other.failKind_;
        failCode_ = other.failCode_;
    }
    return *this;
}

bool HttpSocket::Fail(int kind, int code) {
    failKind_ = kind;
    failCode_ = code;
    return false;
}

bool HttpSocket::Create(int sendTimeoutMs, int receiveTimeoutMs) {
    Close();
    sendTimeoutMs_ = sendTimeoutMs;
    receiveTimeoutMs_ = receiveTimeoutMs;
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return Fail(kHttpFailCreate, errno);
    // All three options take the send time-out, as the client always gives both the same value.
    // The kernel's time-outs also bound connect and a blocked send.
    timeval tv = ToTimeval(sendTimeoutMs);
    int reuse = sendTimeoutMs;
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    return true;
}

bool HttpSocket::Connect(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found)
        return Fail(kHttpFailResolve, rc == EAI_SYSTEM ? errno : rc);
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    address.sin_port = htons(static_cast<uint16_t>(port));
    ipv4_ = address.sin_addr.s_addr;
    port_ = port;
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof dotted);
    address_ = dotted;
    if (fd_ < 0)
        return Fail(kHttpFailConnect, EBADF);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Fail(kHttpFailConnect, errno);
    return true;
}

bool HttpSocket::Send(std::string_view bytes) {
    if (fd_ < 0)
        return Fail(kHttpFailSend, EBADF);
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a peer that went away is a failed send, not a signal that ends the process.
        ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return Fail(kHttpFailSend, sent < 0 ? errno : EPIPE);
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

int64_t HttpSocket::Receive(std::span<char> buffer, size_t maxBytes) {
    if (fd_ < 0 || buffer.empty()) {
        Fail(kHttpFailReceive, EBADF);
        return -1;
    }
    size_t limit = std::min(maxBytes, buffer.size() - 1);
    // Data already waiting is taken at once; only an empty socket waits for the time-out. The
    // wait is a poll, not a select, so no descriptor number is out of its reach.
    ssize_t got = recv(fd_, buffer.data(), limit, MSG_DONTWAIT);
    while (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        pollfd readable{fd_, POLLIN, 0};
        int ready = poll(&readable, 1, receiveTimeoutMs_ < 0 ? -1 : receiveTimeoutMs_);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            Fail(kHttpFailTimeout, ETIMEDOUT);
            return -1;
        }
        if (ready < 0)
            break;
        got = recv(fd_, buffer.data(), limit, MSG_DONTWAIT);
    }
    if (got < 0) {
        Fail(kHttpFailReceive, errno);
        return -1;
    }
    // The data always ends in a zero byte. Only that byte is cleared, not the whole buffer: the
    // bytes past it are never read, and clearing 64 KiB for every 8000 received costs a large
    // share of a download's time.
    buffer[static_cast<size_t>(got)] = '\0';
    if (got == 0) {
        Fail(kHttpFailClosed, 0);
        return 0;
    }
    return got;
}

void HttpSocket::Close() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

} // namespace http
