#include "http/HttpSocket.h"

#include <algorithm>
#include <cerrno>

namespace http {

HttpSocket& HttpSocket::operator=(HttpSocket&& other) noexcept {
    if (this != &other) {
        Close();
        socket_ = std::exchange(other.socket_, platform::kNoSocket);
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
    platform::SocketResult opened = platform::OpenTcpSocket(&socket_);
    if (!opened.ok())
        return Fail(kHttpFailCreate, opened.code);
    // All three options take the send time-out, as the client always gives both the same value.
    // The kernel's time-outs also bound connect and a blocked send.
    platform::SetSocketTimeouts(socket_, sendTimeoutMs, sendTimeoutMs);
    platform::SetSocketReuseAddress(socket_, sendTimeoutMs);
    return true;
}

bool HttpSocket::Connect(const std::string& host, int port) {
    platform::SocketResult resolved = platform::ResolveIpv4(host, &ipv4_, &address_);
    if (!resolved.ok())
        return Fail(kHttpFailResolve, resolved.code);
    port_ = port;
    if (socket_ == platform::kNoSocket)
        return Fail(kHttpFailConnect, EBADF);
    platform::SocketResult connected =
        platform::ConnectIpv4(socket_, ipv4_, static_cast<uint16_t>(port));
    return connected.ok() || Fail(kHttpFailConnect, connected.code);
}

bool HttpSocket::Send(std::string_view bytes) {
    platform::SocketResult sent = platform::SendAll(socket_, bytes);
    return sent.ok() || Fail(kHttpFailSend, sent.code);
}

int64_t HttpSocket::Receive(std::span<char> buffer, size_t maxBytes) {
    if (socket_ == platform::kNoSocket || buffer.empty()) {
        Fail(kHttpFailReceive, EBADF);
        return -1;
    }
    size_t limit = std::min(maxBytes, buffer.size() - 1);
    platform::SocketResult got =
        platform::ReceiveSome(socket_, buffer.data(), limit, receiveTimeoutMs_);
    // The data always ends in a zero byte. Only that byte is cleared, not the whole buffer: the
    // bytes past it are never read, and clearing 64 KiB for every 8000 received costs a large
    // share of a download's time.
    buffer[got.bytes] = '\0';
    switch (got.status) {
    case platform::SocketStatus::Done:
        return static_cast<int64_t>(got.bytes);
    case platform::SocketStatus::PeerClosed:
        Fail(kHttpFailClosed, 0);
        return 0;
    case platform::SocketStatus::TimedOut:
        Fail(kHttpFailTimeout, got.code);
        return -1;
    case platform::SocketStatus::Failed:
        break;
    }
    Fail(kHttpFailReceive, got.code);
    return -1;
}

void HttpSocket::Close() {
    if (socket_ != platform::kNoSocket)
        platform::CloseSocket(socket_);
    socket_ = platform::kNoSocket;
}

} // namespace http
