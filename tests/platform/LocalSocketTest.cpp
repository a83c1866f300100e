// Local sockets: the connected pair, the wait on several sockets, and the local endpoint with its
// stale-endpoint rule.
#include <gtest/gtest.h>

#include <string>

#include "platform/Files.h"
#include "platform/LocalSocket.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

// Closes the sockets it holds at the end of the test.
struct Sockets {
    // A slot set to kNoSocket is skipped, which lets a test close a socket early itself.
    std::vector<SocketHandle> held;
    SocketHandle Keep(SocketHandle s) {
        held.push_back(s);
        return s;
    }
    ~Sockets() {
        for (SocketHandle s : held)
            if (s != kNoSocket)
                CloseSocket(s);
    }
};

std::string Receive(SocketHandle socket) {
    char buffer[64];
    SocketResult r = ReceiveSome(socket, buffer, sizeof buffer, 5000);
    // Waits up to 5000 ms. On failure it returns the status number in angle brackets, so a
    // mismatch shows what happened.
    return r.ok() ? std::string(buffer, r.bytes) : "<" + std::to_string(int(r.status)) + ">";
}

TEST(LocalSocketTest, PairCarriesBytesBothWaysAndReportsTheClose) {
    SocketHandle a, b;
    ASSERT_TRUE(OpenSocketPair(&a, &b).ok());
    ASSERT_TRUE(SendAll(a, "ping").ok());
    EXPECT_EQ(Receive(b), "ping");
    ASSERT_TRUE(SendAll(b, "pong").ok());
    EXPECT_EQ(Receive(a), "pong");
    EXPECT_EQ(CloseSocket(b), 0);
    char c;
    // After the peer closes, a receive reports PeerClosed.
    EXPECT_EQ(ReceiveSome(a, &c, 1, 5000).status, SocketStatus::PeerClosed);
    // Sends to the closed end fail (over TCP only once the peer's reset is back) instead of
    // ending the process.
    SocketStatus sent = SocketStatus::Done;
    // Sends 64 KiB blocks until one fails, up to 1000 times, since early sends may still be taken
    // into buffers.
    for (int i = 0; i < 1000 && sent == SocketStatus::Done; ++i)
        sent = SendAll(a, std::string(65536, 'x')).status;
    EXPECT_EQ(sent, SocketStatus::Failed);
    EXPECT_EQ(CloseSocket(a), 0);
}

TEST(LocalSocketTest, WaitTellsWhichSocketHasSomethingToTake) {
    Sockets s;
    SocketHandle a1, a2, b1, b2, listener;
    uint16_t port = 0;
    ASSERT_TRUE(OpenSocketPair(&a1, &a2).ok());
    ASSERT_TRUE(OpenSocketPair(&b1, &b2).ok());
    ASSERT_TRUE(ListenLoopback(&listener, &port).ok());
    for (SocketHandle h : {a1, a2, b1, b2, listener})
        s.Keep(h);
    const SocketHandle watched[] = {a1, b1, listener};
    // Starting from true shows that WaitReadable also clears the flags of sockets with nothing to
    // take.
    bool readable[3] = {true, true, true};

    // Nothing has been sent, so a 50 ms wait times out.
    EXPECT_EQ(WaitReadable(watched, 3, 50, readable).status, SocketStatus::TimedOut);

    // Only b1 has data, so only its flag may be set.
    ASSERT_TRUE(SendAll(b2, "x").ok());
    ASSERT_TRUE(WaitReadable(watched, 3, 5000, readable).ok());
    EXPECT_FALSE(readable[0]);
    EXPECT_TRUE(readable[1]);
    EXPECT_FALSE(readable[2]);
    EXPECT_EQ(Receive(b1), "x");

    // A waiting connection makes a listener readable; a closed peer makes its end readable.
    SocketHandle client;
    ASSERT_TRUE(OpenTcpSocket(&client).ok());
    s.Keep(client);
    ASSERT_TRUE(ConnectIpv4(client, 0x0100007f, port).ok()); // 127.0.0.1 in network order
    ASSERT_TRUE(WaitReadable(watched, 3, 5000, readable).ok());
    EXPECT_FALSE(readable[0]);
    EXPECT_FALSE(readable[1]);
    // The pending connection makes the listener readable before it is accepted.
    EXPECT_TRUE(readable[2]);
    SocketHandle accepted;
    ASSERT_TRUE(AcceptConnection(listener, &accepted, 5000).ok());
    s.Keep(accepted);

    CloseSocket(a2);
    // held[1] is a2, the second socket kept; marking it keeps the destructor from closing it
    // again.
    s.held[1] = kNoSocket;
    // Only a1 is watched now; its peer a2 has just been closed.
    ASSERT_TRUE(WaitReadable(watched, 1, 5000, readable).ok());
    EXPECT_TRUE(readable[0]);
}

TEST(LocalSocketTest, EndpointReachedByItsPath) {
    testsupport::TempDir dir;
    std::string path = dir / "endpoint";
    std::string reason;
    SocketHandle client;
    // Nothing listens at the path yet, so connecting fails and gives a reason.
    EXPECT_FALSE(ConnectLocalEndpoint(path, &client, &reason).ok());
    EXPECT_FALSE(reason.empty());

    Sockets s;
    SocketHandle listener;
    ASSERT_TRUE(ListenLocalEndpoint(path, &listener, &reason).ok()) << reason;
    s.Keep(listener);
    ASSERT_TRUE(ConnectLocalEndpoint(path, &client, &reason).ok()) << reason;
    s.Keep(client);
    SocketHandle accepted;
    ASSERT_TRUE(AcceptConnection(listener, &accepted, 5000).ok());
    s.Keep(accepted);
    ASSERT_TRUE(SendAll(client, "plug\n").ok());
    EXPECT_EQ(Receive(accepted), "plug\n");
}

// Only a stale endpoint is replaced; whatever else is at the path stays as it was.
TEST(LocalSocketTest, OnlyAStaleEndpointIsReplaced) {
    // What sits at the path before the listen under test.
    enum class Put { Nothing, Stale, Live, File, Folder };
    const struct {
        const char* what;
        Put put;
        bool listens;
    } cases[] = {
        {"nothing", Put::Nothing, true},
        {"an endpoint nobody listens on any more", Put::Stale, true},
        {"an endpoint another listener serves", Put::Live, false},
        {"a regular file", Put::File, false},
        {"a folder", Put::Folder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        std::string path = dir / "endpoint";
        std::string reason;
        Sockets s;
        // In the Live case earlier stays open and is used later to accept the connection.
        SocketHandle earlier = kNoSocket;
        if (c.put == Put::Stale || c.put == Put::Live) {
            ASSERT_TRUE(ListenLocalEndpoint(path, &earlier, &reason).ok()) << reason;
            if (c.put == Put::Stale)
                CloseSocket(earlier); // gone without cleaning up after itself
            else
                s.Keep(earlier);
        } else if (c.put == Put::File) {
            ASSERT_TRUE(WriteFileAtomically(path, "user data"));
        } else if (c.put == Put::Folder) {
            // The trailing slash makes the endpoint path itself a folder.
            ASSERT_TRUE(CreateParentFolders(path + "/"));
        }
        SocketHandle listener = kNoSocket;
        reason.clear();
        SocketResult r = ListenLocalEndpoint(path, &listener, &reason);
        // Kept even when it is still kNoSocket, which the destructor skips.
        s.Keep(listener);
        EXPECT_EQ(r.ok(), c.listens) << reason;
        // A reason is given exactly when the listen fails.
        EXPECT_EQ(reason.empty(), c.listens) << reason;
        if (c.put == Put::File) {
            EXPECT_EQ(ReadWholeFile(path), "user data");
        } else if (c.put == Put::Folder) {
            EXPECT_TRUE(IsDirectory(path));
        }
        if (c.put == Put::Live) {
            // The earlier listener still gets the connections.
            SocketHandle client, accepted;
            ASSERT_TRUE(ConnectLocalEndpoint(path, &client, &reason).ok()) << reason;
            s.Keep(client);
            // The earlier listener accepts the connection, so the refused listen left the live
            // endpoint untouched.
            EXPECT_TRUE(AcceptConnection(earlier, &accepted, 5000).ok());
            s.Keep(accepted);
        }
    }
}

} // namespace
