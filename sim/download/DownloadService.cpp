/*
 * Runs the loopback HTTP server. Start opens the wake socket pair and the listener and starts
 * AcceptLoop, which gives each accepted connection its own thread running Serve. Serve reads one
 * request, records it, and takes its route and next fault from Lookup under lock_. It then builds
 * and sends the response outside the lock and closes the connection through ForgetConnection.
 * Every wait goes through WaitReadable, which also watches wakeWatched_, so the one byte Stop
 * writes ends all waits; Stop then shuts down open connections, joins every thread and closes the
 * sockets.
 */
#include "sim/download/DownloadService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/LocalSocket.h"
#include "sim/download/BodySource.h"
#include "sim/download/Response.h"

namespace sim {

namespace {

// 1 MiB; a request whose header still has no blank line after more bytes than this is dropped
// unanswered.
constexpr size_t kMaxHeaderBytes = 1 << 20;

} // namespace

bool DownloadService::Start(uint16_t port) {
    // Calling Start on a running service first joins its old threads and closes its old sockets.
    Stop();
    // Stop leaves this true; it must be false again before the accept thread starts, or the loop
    // would end at once.
    stopping_ = false;
    platform::SocketResult pair = platform::OpenSocketPair(&wakeWatched_, &wakeRaiser_);
    if (!pair.ok()) {
        startError_ = pair.code;
        // The comma operator runs Stop to close whatever was opened so far, then returns false.
        return Stop(), false;
    }
    // port_ receives the port actually bound, so a request for 0 yields the ephemeral port the
    // system chose.
    platform::SocketResult listening = platform::ListenLoopback(&listener_, &port_, port);
    if (!listening.ok()) {
        startError_ = listening.code;
        return Stop(), false;
    }
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void DownloadService::Stop() {
    // Set before the wake byte, so every thread woken by it already sees the flag.
    stopping_ = true;
    if (wakeRaiser_ != platform::kNoSocket)
        platform::SendAll(wakeRaiser_, "!");
    if (acceptThread_.joinable()) {
        // Ends an accept that a connection which vanished again left waiting.
        platform::ShutdownSocket(listener_);
        acceptThread_.join();
    }
    std::vector<std::thread> threads;
    {
        // Under the lock: a connection thread closes its socket under the same lock, so no
        // socket is shut down after it was closed and its number reused.
        std::lock_guard<std::mutex> guard(lock_);
        for (platform::SocketHandle connection : openConnections_)
            platform::ShutdownSocket(connection);
        // Taken out and joined outside the lock, because connection threads take lock_ in Record,
        // Lookup and ForgetConnection, and joining them while holding it could deadlock.
        threads.swap(connectionThreads_);
    }
    for (std::thread& t : threads)
        t.join();
    // Closed only after the accept thread was joined, so AcceptLoop never waits on a closed
    // handle.
    if (listener_ != platform::kNoSocket)
        platform::CloseSocket(listener_);
    listener_ = platform::kNoSocket;
    for (platform::SocketHandle* end : {&wakeWatched_, &wakeRaiser_}) {
        if (*end != platform::kNoSocket)
            platform::CloseSocket(*end);
        *end = platform::kNoSocket;
    }
}

std::string DownloadService::Url(std::string_view path) const {
    // Before Start, port_ is 0, so the URL names port 0.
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

// The route has no body and no file, so it answers with the status, the chosen header and an empty
// in-memory body; ranges is off, so a Range request gets no 206.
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

// The predicate is checked before waiting, so requests already recorded return true at once;
// Record wakes waiters for each new one.
bool DownloadService::WaitForRequests(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock_);
    return requestArrived_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                    [&] { return requests_.size() >= count; });
}

void DownloadService::AcceptLoop() {
    while (!stopping_) {
        if (!WaitReadable(listener_))
            return; // stopped, or the listener failed
        platform::SocketHandle connection = platform::kNoSocket;
        // Waits no longer: the connection that made the listener readable may have gone again.
        if (!platform::AcceptConnection(listener_, &connection, 0).ok())
            continue;
        // The new thread is registered under the lock, so Stop either sees it and joins it or
        // ran before and the connection is refused here.
        std::lock_guard<std::mutex> guard(lock_);
        // Checked under the same lock Stop takes to collect the threads, so a connection accepted
        // after that is closed here rather than left unjoined.
        if (stopping_) {
            platform::CloseSocket(connection);
            return;
        }
        openConnections_.push_back(connection);
        // The handle is captured by value, and each thread closes its own socket through
        // ForgetConnection.
        connectionThreads_.emplace_back([this, connection] { Serve(connection); });
    }
}

bool DownloadService::WaitReadable(platform::SocketHandle socket, int timeoutMs) {
    platform::SocketHandle watched[2] = {wakeWatched_, socket};
    bool readable[2] = {false, false};
    // With kNoSocket only the wake socket is watched, so the call is a timed sleep that Stop cuts
    // short.
    size_t count = socket == platform::kNoSocket ? 1 : 2;
    platform::SocketResult waited = platform::WaitReadable(watched, count, timeoutMs, readable);
    // readable[0] means Stop raised the wake socket; that counts as false even when the socket is
    // readable too.
    return waited.ok() && !readable[0] && readable[1] && !stopping_;
}

// Sleeps in slices of at most 1000 ms, checking stopping_ between them; 2500 ms becomes 1000, 1000
// and 500. A zero or negative ms returns true at once unless stopped.
bool DownloadService::Pause(int64_t ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        end - std::chrono::steady_clock::now())
                        .count();
        if (stopping_)
            return false;
        if (left <= 0)
            return true;
        WaitReadable(platform::kNoSocket, static_cast<int>(std::min<int64_t>(left, 1000)));
    }
}

bool DownloadService::ReadRequest(platform::SocketHandle connection, std::string& request) {
    char piece[16384];
    size_t headerEnd = std::string::npos;
    int64_t bodyBytes = 0;
    for (;;) {
        // Complete once the blank line was found and the bytes after its four characters reach
        // Content-Length; with the blank line at 100 and Content-Length 10, that is when the
        // request holds 114 bytes.
        if (headerEnd != std::string::npos &&
            static_cast<int64_t>(request.size() - headerEnd - 4) >= bodyBytes)
            return true;
        if (!WaitReadable(connection))
            return false;
        platform::SocketResult got = platform::ReceiveSome(connection, piece, sizeof piece, 0);
        // A receive that times out is retried; any other failure drops the connection.
        if (got.status == platform::SocketStatus::TimedOut)
            continue;
        if (!got.ok())
            return false;
        request.append(piece, got.bytes);
        if (headerEnd == std::string::npos) {
            // Searched from the start on every piece, so a blank line split across two receives is
            // still found.
            headerEnd = request.find("\r\n\r\n");
            if (headerEnd == std::string::npos) {
                if (request.size() > kMaxHeaderBytes)
                    return false;
                continue;
            }
            std::optional<std::string> length =
                RequestHeader(std::string_view(request).substr(0, headerEnd + 2), "Content-Length");
            // A negative length reads as 0, and a missing header means no body is waited for.
            bodyBytes = length ? std::max<int64_t>(0, atoll(length->c_str())) : 0;
        }
    }
}

void DownloadService::Record(const std::string& request) {
    // The log file is written under the lock too, so requests of two connections never mix.
    std::lock_guard<std::mutex> guard(lock_);
    requests_.push_back(request);
    if (!requestLog_.empty()) {
        // Opened in append mode and closed per request, so the file holds every request in arrival
        // order even if it is removed or read between requests.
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
    // A fault is taken even when the path has no route, so it also shapes the 404 answer.
    if (faults != faults_.end() && !faults->second.empty()) {
        Fault& next = faults->second.front();
        answer.fault = next;
        // times counts the requests a fault still applies to: with times 2 it serves two requests
        // and is then removed. Zero or a negative count is never decremented, so that fault stays
        // at the front and applies to every later request of the path.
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

void DownloadService::ForgetConnection(platform::SocketHandle connection) {
    std::lock_guard<std::mutex> guard(lock_);
    openConnections_.erase(
        std::remove(openConnections_.begin(), openConnections_.end(), connection),
        openConnections_.end());
    // Closed under the lock that Stop also holds while shutting connections down, so Stop never
    // shuts down a number already closed and reused.
    platform::CloseSocket(connection);
}

void DownloadService::WaitForPeerClose(platform::SocketHandle connection) {
    char drain[4096];
    for (;;) {
        // Loops until a wait fails (Stop ran or the socket failed) or a receive fails with
        // anything but a timeout.
        if (!WaitReadable(connection))
            return;
        platform::SocketResult got = platform::ReceiveSome(connection, drain, sizeof drain, 0);
        if (!got.ok() && got.status != platform::SocketStatus::TimedOut)
            return;
    }
}

void DownloadService::Serve(platform::SocketHandle connection) {
    std::string request;
    if (ReadRequest(connection, request)) {
        Record(request);
        Answer answer = Lookup(RequestPath(request));
        Response response =
            BuildResponse(request, answer.found ? &answer.route : nullptr, answer.fault, port_);
        bool sent = false;
        // A stall sends nothing at all; after the pause, or as soon as Stop ends it, the
        // connection is closed.
        if (response.stallMs >= 0)
            Pause(response.stallMs);
        else if (SendAll(connection, response.head) && Pause(response.pauseMs))
            sent = response.count <= 0 ||
                   response.body.Send(connection, response.first, response.count, response.spoil);
        // Only a fully sent answer on a keepOpen route holds the connection until the peer closes
        // it.
        if (sent && answer.found && answer.route.keepOpen)
            WaitForPeerClose(connection);
    }
    // Runs on every path, including a request that never completed, so each connection is closed
    // and removed.
    ForgetConnection(connection);
}

} // namespace sim
