#include "sim/download/DownloadService.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/download/BodySource.h"
#include "sim/download/Response.h"

namespace sim {

namespace {

constexpr size_t kMaxHeaderBytes = 1 << 20;

} // namespace

bool DownloadService::Start(uint16_t port) {
    Stop();
    stopping_ = false;
    // Non-blocking, so a connection that vanishes between poll and accept cannot hang the loop.
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    wakeFd_ = eventfd(0, EFD_CLOEXEC);
    if (listenFd_ < 0 || wakeFd_ < 0) {
        startError_ = errno;
        return Stop(), false;
    }
    int on = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 128) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        startError_ = errno;
        return Stop(), false;
    }
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void DownloadService::Stop() {
    stopping_ = true;
    if (wakeFd_ >= 0) {
        uint64_t one = 1;
        (void)!write(wakeFd_, &one, sizeof one);
    }
    if (acceptThread_.joinable())
        acceptThread_.join();
    std::vector<std::thread> threads;
    {
        // Under the lock: a connection thread closes its descriptor under the same lock, so no
        // descriptor is shut down after it was closed and reused.
        std::lock_guard<std::mutex> guard(lock_);
        for (int fd : openConnections_)
            shutdown(fd, SHUT_RDWR);
        threads.swap(connectionThreads_);
    }
    for (std::thread& t : threads)
        t.join();
    if (listenFd_ >= 0)
        close(listenFd_);
    if (wakeFd_ >= 0)
        close(wakeFd_);
    listenFd_ = -1;
    wakeFd_ = -1;
}

std::string DownloadService::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void DownloadService::SetRoot(std::string folder) {
    std::lock_guard<std::mutex> guard(lock_);
    root_ = std::move(folder);
}

void DownloadService::SetRoute(const std::string& path, Route route) {
    std::lock_guard<std::mutex> guard(lock_);
    routes_[path] = std::move(route);
}

void DownloadService::SetRedirect(const std::string& path, const std::string& target,
                                  bool contentLocation, int status) {
    Route route;
    route.status = status;
    route.ranges = false;
    route.headers.emplace_back(contentLocation ? "Content-Location" : "Location", target);
    SetRoute(path, std::move(route));
}

void DownloadService::AddFault(const std::string& path, Fault fault) {
    std::lock_guard<std::mutex> guard(lock_);
    faults_[path].push_back(fault);
}

void DownloadService::ClearFaults() {
    std::lock_guard<std::mutex> guard(lock_);
    faults_.clear();
}

void DownloadService::SetRequestLog(std::string path) {
    std::lock_guard<std::mutex> guard(lock_);
    requestLog_ = std::move(path);
}

std::vector<std::string> DownloadService::requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

bool DownloadService::WaitForRequests(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock_);
    return requestArrived_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                    [&] { return requests_.size() >= count; });
}

void DownloadService::AcceptLoop() {
    pollfd watch[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    while (!stopping_) {
        if (poll(watch, 2, -1) < 0 && errno != EINTR)
            return;
        if (stopping_ || (watch[1].revents & POLLIN))
            return;
        if (!(watch[0].revents & POLLIN))
            continue;
        int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // The new thread is registered under the lock, so Stop either sees it and joins it or
        // ran before and the connection is refused here.
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_) {
            close(connection);
            return;
        }
        openConnections_.push_back(connection);
        connectionThreads_.emplace_back([this, connection] { Serve(connection); });
    }
}

bool DownloadService::Pause(int64_t ms) {
    pollfd wake{wakeFd_, POLLIN, 0};
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        end - std::chrono::steady_clock::now())
                        .count();
        if (stopping_)
            return false;
        if (left <= 0)
            return true;
        poll(&wake, 1, static_cast<int>(std::min<int64_t>(left, 1000)));
    }
}

bool DownloadService::ReadRequest(int connection, std::string& request) {
    char piece[16384];
    size_t headerEnd = std::string::npos;
    int64_t bodyBytes = 0;
    pollfd watch[2] = {{connection, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        if (headerEnd != std::string::npos &&
            static_cast<int64_t>(request.size() - headerEnd - 4) >= bodyBytes)
            return true;
        if (poll(watch, 2, -1) < 0 && errno != EINTR)
            return false;
        if (stopping_)
            return false;
        if (!(watch[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        ssize_t got = recv(connection, piece, sizeof piece, 0);
        if (got <= 0)
            return false;
        request.append(piece, static_cast<size_t>(got));
        if (headerEnd == std::string::npos) {
            headerEnd = request.find("\r\n\r\n");
            if (headerEnd == std::string::npos) {
                if (request.size() > kMaxHeaderBytes)
                    return false;
                continue;
            }
            std::optional<std::string> length =
                RequestHeader(std::string_view(request).substr(0, headerEnd + 2), "Content-Length");
            bodyBytes = length ? std::max<int64_t>(0, atoll(length->c_str())) : 0;
        }
    }
}

void DownloadService::Record(const std::string& request) {
    // The log file is written under the lock too, so requests of two connections never mix.
    std::lock_guard<std::mutex> guard(lock_);
    requests_.push_back(request);
    if (!requestLog_.empty()) {
        if (FILE* log = fopen(requestLog_.c_str(), "ab")) {
            fwrite(request.data(), 1, request.size(), log);
            fclose(log);
        }
    }
    requestArrived_.notify_all();
}

DownloadService::Answer DownloadService::Lookup(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    Answer answer;
    auto faults = faults_.find(path);
    if (faults != faults_.end() && !faults->second.empty()) {
        Fault& next = faults->second.front();
        answer.fault = next;
        if (next.times > 0 && --next.times == 0)
            faults->second.pop_front();
    }
    auto route = routes_.find(path);
    if (route != routes_.end()) {
        answer.route = route->second;
        answer.found = true;
    } else if (!root_.empty() && path.find("..") == std::string::npos && path.size() > 1) {
        // Files of the folder; ".." never leaves it.
        answer.route.file = root_ + path;
        answer.found = true;
    }
    return answer;
}

void DownloadService::ForgetConnection(int connection) {
    std::lock_guard<std::mutex> guard(lock_);
    openConnections_.erase(
        std::remove(openConnections_.begin(), openConnections_.end(), connection),
        openConnections_.end());
    close(connection);
}

void DownloadService::WaitForPeerClose(int connection) {
    char drain[4096];
    for (;;) {
        pollfd waits[2] = {{connection, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int ready = poll(waits, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || stopping_ || (waits[1].revents & POLLIN))
            return;
        ssize_t got = recv(connection, drain, sizeof drain, 0);
        if (got <= 0 && !(got < 0 && errno == EINTR))
            return;
    }
}

void DownloadService::Serve(int connection) {
    // sendfile has no MSG_NOSIGNAL: a client that went away must end this connection, not raise
    // SIGPIPE in the process that hosts the service (a test program, for one). Blocked for this
    // thread only, so the host's own handling is untouched.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    std::string request;
    if (ReadRequest(connection, request)) {
        Record(request);
        Answer answer = Lookup(RequestPath(request));
        Response response =
            BuildResponse(request, answer.found ? &answer.route : nullptr, answer.fault, port_);
        bool sent = false;
        if (response.stallMs >= 0)
            Pause(response.stallMs);
        else if (SendAll(connection, response.head) && Pause(response.pauseMs))
            sent = response.count <= 0 ||
                   response.body.Send(connection, response.first, response.count, response.spoil);
        if (sent && answer.found && answer.route.keepOpen)
            WaitForPeerClose(connection);
    }
    ForgetConnection(connection);
}

} // namespace sim
