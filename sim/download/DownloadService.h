#pragma once
// The vendor's download service of the simulated world: an HTTP/1.1 server on 127.0.0.1 that
// serves routes (files or in-memory bodies with their own headers) and the files of a folder,
// with Range / Content-Range, redirects and scripted faults per path, and that records the bytes
// of every request it reads. One request per connection, as the client expects.
//
//   sim::DownloadService service;
//   service.SetRoot(folder);                      // "/a/b.bin" -> folder/a/b.bin
//   service.AddFault("/a/b.bin", {sim::FaultKind::CloseAfterBytes, 4096});
//   service.Start();                              // ephemeral port
//   ... http::HttpDownloadFile(service.Url("/a/b.bin"), ...) ...
//   service.requests();                           // what the client sent
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Socket.h"
#include "sim/download/DownloadRoute.h"

namespace sim {

class DownloadService {
public:
    DownloadService() = default;
    ~DownloadService() { Stop(); }
    DownloadService(const DownloadService&) = delete;
    DownloadService& operator=(const DownloadService&) = delete;

    // Listens on 127.0.0.1 (port 0: an ephemeral one) and serves on a thread of its own.
    bool Start(uint16_t port = 0);
    // Stops listening, ends every open connection (stalls included) and joins the threads.
    void Stop();

    uint16_t port() const { return port_; }
    // The system's error code of the call that made the last Start fail.
    int startError() const { return startError_; }
    // "http://127.0.0.1:<port>" + path.
    std::string Url(std::string_view path) const;

    // Paths without a route are served from this folder ("" serves none). May be called while
    // running, like the other settings below.
    void SetRoot(std::string folder);
    void SetRoute(const std::string& path, Route route);
    // A 3XX route naming `target` with "Location:" or, when asked, "Content-Location:".
    void SetRedirect(const std::string& path, const std::string& target,
                     bool contentLocation = false, int status = 302);
    // Faults of one path are used up in the order they were added.
    void AddFault(const std::string& path, Fault fault);
    void ClearFaults();
    // Also appends every request's bytes to this file ("" for none).
    void SetRequestLog(std::string path);

    // The bytes of every request read so far (header and body), oldest first.
    std::vector<std::string> requests() const;
    // Waits until at least `count` requests were read; false after `timeoutMs`.
    bool WaitForRequests(size_t count, int timeoutMs) const;

private:
    // What one request is answered with, taken under the lock so a connection never reads
    // settings while another thread changes them.
    struct Answer {
        Route route;
        bool found = false;
        std::optional<Fault> fault;
    };

    void AcceptLoop();
    void Serve(platform::SocketHandle connection);
    bool ReadRequest(platform::SocketHandle connection, std::string& request);
    Answer Lookup(const std::string& path);
    void Record(const std::string& request);
    // Waits up to `ms` or until Stop; false when stopped.
    bool Pause(int64_t ms);
    void ForgetConnection(platform::SocketHandle connection);
    // Reads and drops what the client sends until it closes the connection or Stop runs.
    void WaitForPeerClose(platform::SocketHandle connection);

    // Waits until `socket` is readable (kNoSocket: until `timeoutMs` passes) or Stop runs; false
    // when stopped or the wait failed.
    bool WaitReadable(platform::SocketHandle socket, int timeoutMs = -1);

    platform::SocketHandle listener_ = platform::kNoSocket;
    // A connected pair that every wait watches: Stop writes one byte to wakeRaiser_ that nobody
    // reads, so wakeWatched_ stays readable and every wait, running or still to come, ends at
    // once. Made by each Start; closed by Stop only after every thread that waits was joined.
    platform::SocketHandle wakeWatched_ = platform::kNoSocket;
    platform::SocketHandle wakeRaiser_ = platform::kNoSocket;
    uint16_t port_ = 0;
    int startError_ = 0;
    std::atomic<bool> stopping_{false}; // read by every thread without the lock, set by Stop
    std::thread acceptThread_;          // joined by Stop before the sockets it waits on are closed

    // Guards everything below; held only for short bookkeeping, never while sending or waiting,
    // so a stalled connection never blocks another one or the test that reads the requests.
    mutable std::mutex lock_;
    mutable std::condition_variable requestArrived_;
    std::string root_;
    std::map<std::string, Route> routes_;
    std::map<std::string, std::deque<Fault>> faults_;
    std::string requestLog_;
    std::vector<std::string> requests_;
    std::vector<platform::SocketHandle> openConnections_; // shut down by Stop to end blocked sends
    std::vector<std::thread> connectionThreads_;          // one a connection, all joined by Stop
};

} // namespace sim
