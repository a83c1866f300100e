#include "sim/download/DownloadService.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr size_t kMaxHeaderBytes = 1 << 20;

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// The value of a request header (name without the colon), trimmed, or nothing.
std::optional<std::string> RequestHeader(std::string_view request, std::string_view name) {
    size_t pos = request.find("\r\n");
    while (pos != std::string_view::npos && pos + 2 < request.size()) {
        size_t start = pos + 2;
        size_t end = request.find("\r\n", start);
        if (end == std::string_view::npos || end == start)
            break;
        std::string_view line = request.substr(start, end - start);
        size_t colon = line.find(':');
        if (colon == name.size() &&
            std::equal(name.begin(), name.end(), line.begin(),
                       [](char a, char b) { return Lower(a) == Lower(b); })) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            while (!value.empty() && value.back() == ' ')
                value.remove_suffix(1);
            return std::string(value);
        }
        pos = end;
    }
    return std::nullopt;
}

// "bytes=first-" or "bytes=first-last"; false for anything else (then the range is ignored).
bool ParseRange(const std::string& value, int64_t& first, int64_t& last) {
    long long a = 0, b = -1;
    int used = 0;
    if (sscanf(value.c_str(), "bytes=%lld-%n", &a, &used) < 1 || used == 0 || a < 0)
        return false;
    std::string rest = value.substr(static_cast<size_t>(used));
    if (!rest.empty() && (sscanf(rest.c_str(), "%lld", &b) != 1 || b < 0))
        return false;
    first = a;
    last = rest.empty() ? -1 : b;
    return true;
}

const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

std::string ReplacePort(std::string value, uint16_t port) {
    const std::string mark = "{port}";
    for (size_t at; (at = value.find(mark)) != std::string::npos;)
        value.replace(at, mark.size(), std::to_string(port));
    return value;
}

// The body of an answer: a slice of an open file or of a text held by the answer.
struct Source {
    int fd = -1;
    std::string memory;
    int64_t size = 0;

    ~Source() {
        if (fd >= 0)
            close(fd);
    }

    // Sends bytes [offset, offset + count); `spoil` changes every byte on the way.
    bool Send(int connection, int64_t offset, int64_t count, bool spoil) const {
        if (fd >= 0 && !spoil) {
            off_t at = offset;
            while (count > 0) {
                ssize_t sent = sendfile(connection, fd, &at, static_cast<size_t>(count));
                if (sent < 0 && errno == EINTR)
                    continue;
                if (sent <= 0)
                    return false;
                count -= sent;
            }
            return true;
        }
        std::string piece;
        while (count > 0) {
            size_t n = static_cast<size_t>(std::min<int64_t>(count, 65536));
            if (fd >= 0) {
                piece.resize(n);
                ssize_t got = pread(fd, piece.data(), n, offset);
                if (got <= 0)
                    return false;
                piece.resize(static_cast<size_t>(got));
            } else {
                piece.assign(memory, static_cast<size_t>(offset), n);
            }
            if (spoil)
                for (char& c : piece)
                    c = static_cast<char>(c ^ 0x5A);
            if (!SendAll(connection, piece))
                return false;
            offset += static_cast<int64_t>(piece.size());
            count -= static_cast<int64_t>(piece.size());
        }
        return true;
    }
};

} // namespace

bool DownloadService::Start(uint16_t port) {
    Stop();
    stopping_ = false;
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    wakeFd_ = eventfd(0, EFD_CLOEXEC);
    if (listenFd_ < 0 || wakeFd_ < 0)
        return Stop(), false;
    int on = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 128) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return Stop(), false;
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

void DownloadService::Serve(int connection) {
    // sendfile has no MSG_NOSIGNAL: a client that went away must end this connection, not raise
    // SIGPIPE in the process that hosts the service (a test program, for one). Blocked for this
    // thread only, so the host's own handling is untouched.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    std::string request;
    if (!ReadRequest(connection, request)) {
        ForgetConnection(connection);
        return;
    }
    Record(request);
    std::string_view line = std::string_view(request).substr(0, request.find("\r\n"));
    size_t space = line.find(' ');
    std::string target(line.substr(space == std::string_view::npos ? line.size() : space + 1));
    target = target.substr(0, target.find(' '));
    std::string path = target.substr(0, target.find('?'));
    Answer answer = Lookup(path);
    auto faulty = [&](FaultKind kind) { return answer.fault && answer.fault->kind == kind; };
    int64_t faultValue = answer.fault ? answer.fault->value : 0;

    Source source;
    int status = answer.route.status;
    bool ranges = answer.route.ranges;
    if (answer.found && !answer.route.file.empty()) {
        source.fd = open(answer.route.file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (source.fd >= 0 && (fstat(source.fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            close(source.fd);
            source.fd = -1;
        }
        if (source.fd < 0)
            answer.found = false;
        else
            source.size = info.st_size;
    } else if (answer.found) {
        source.memory = answer.route.body;
        source.size = static_cast<int64_t>(source.memory.size());
    }
    if (!answer.found) {
        status = 404;
        ranges = false;
        source.memory = "not found\n";
        source.size = static_cast<int64_t>(source.memory.size());
    }

    std::vector<std::pair<std::string, std::string>> headers;
    int64_t first = 0;
    int64_t count = source.size;
    if (faulty(FaultKind::Stall)) {
        Pause(faultValue);
        ForgetConnection(connection);
        return;
    }
    if (faulty(FaultKind::Status)) {
        status = static_cast<int>(faultValue);
        if (status == 416)
            headers.emplace_back("Content-Range", "bytes */" + std::to_string(source.size));
        source.memory = "status " + std::to_string(status) + "\n";
        if (source.fd >= 0)
            close(source.fd);
        source.fd = -1;
        source.size = static_cast<int64_t>(source.memory.size());
        count = source.size;
        ranges = false;
    }
    std::optional<std::string> range = RequestHeader(request, "Range");
    int64_t rangeFirst = 0, rangeLast = -1;
    if (status == 200 && ranges && !faulty(FaultKind::IgnoreRange) && range &&
        ParseRange(*range, rangeFirst, rangeLast)) {
        if (rangeFirst >= source.size || (rangeLast >= 0 && rangeLast < rangeFirst)) {
            status = 416;
            headers.emplace_back("Content-Range", "bytes */" + std::to_string(source.size));
            count = 0;
        } else {
            int64_t last = rangeLast < 0 || rangeLast >= source.size ? source.size - 1 : rangeLast;
            status = 206;
            first = rangeFirst;
            count = last - rangeFirst + 1;
            headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                      std::to_string(last) + "/" +
                                                      std::to_string(source.size));
        }
    }

    std::string head = (faulty(FaultKind::BadStatusLine) ? "XTTP/1.1 " : "HTTP/1.1 ") +
                       std::to_string(status) + " " + Reason(status) + "\r\n";
    head += "Content-Length: " + std::to_string(count) + "\r\n";
    if (faulty(FaultKind::CutHeader)) {
        SendAll(connection, head);
        ForgetConnection(connection);
        return;
    }
    if (ranges)
        head += "Accept-Ranges: bytes\r\n";
    for (const auto& [name, value] : headers)
        head += name + ": " + value + "\r\n";
    for (const auto& [name, value] : answer.route.headers)
        head += name + ": " + ReplacePort(value, port_) + "\r\n";
    head += "Connection: close\r\n\r\n";

    if (faulty(FaultKind::CloseAfterBytes))
        count = std::min(count, std::max<int64_t>(0, faultValue));
    bool ok = SendAll(connection, head);
    if (ok && faulty(FaultKind::HeaderApart))
        ok = Pause(faultValue > 0 ? faultValue : 100);
    if (ok && count > 0)
        source.Send(connection, first, count, faulty(FaultKind::WrongBytes));
    ForgetConnection(connection);
}

} // namespace sim
