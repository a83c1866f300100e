#pragma once
// Sockets that never leave this machine: a connected pair inside one process, a wait on several
// sockets at once, and a local endpoint that other processes reach by a path. The sockets are
// those of platform/Socket.h (send, receive and close them there).
//
// Local endpoint: on POSIX systems a Unix stream socket bound at the path; on Windows a TCP
// socket listening on 127.0.0.1 at an ephemeral port, whose address the file at the path holds as
// one line "127.0.0.1:PORT". Either way a client needs only the path.
#include <cstddef>
#include <string>

#include "platform/Socket.h"

namespace platform {

// Two connected stream sockets, neither inherited by started programs: a Unix socket pair on
// POSIX systems, the two ends of one loopback TCP connection on Windows.
SocketResult OpenSocketPair(SocketHandle* first, SocketHandle* second);

// Waits up to timeoutMs (negative: no limit) until one of the `count` sockets has something to
// take: data, a waiting connection, or the peer's close. readable[i] tells which ones. TimedOut
// when none did in time.
SocketResult WaitReadable(const SocketHandle* sockets, size_t count, int timeoutMs, bool* readable);

// A listening local endpoint at `path`. Only a stale endpoint there (one nobody listens on any
// more, left by an earlier run) is replaced; anything else at the path is left as it is and the
// call fails with *reason saying what is there ("is not a socket", "is a socket another process
// listens on"). Other failures give the system's message in *reason.
SocketResult ListenLocalEndpoint(const std::string& path, SocketHandle* listener,
                                 std::string* reason);
// A connection to the local endpoint at `path`; on failure *reason holds the system's message.
SocketResult ConnectLocalEndpoint(const std::string& path, SocketHandle* socket,
                                  std::string* reason);

} // namespace platform
