// The socket calls against a server of the test's own on loopback.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#ifndef _WIN32
#include <csignal>
#endif

#include "platform/Socket.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

// A listening socket, closed at the end of the test.
struct Listener {
    SocketHandle socket = kNoSocket;
    uint16_t port = 0;
    Listener() { EXPECT_TRUE(ListenLoopback(&socket, &port).ok()); }
    ~Listener() { CloseSocket(socket); }
};

SocketHandle Connect(uint16_t port) {
    SocketHandle client = kNoSocket;
    EXPECT_TRUE(OpenTcpSocket(&client).ok());
    uint32_t address = 0;
    std::string dotted;
    EXPECT_TRUE(ResolveIpv4("127.0.0.1", &address, &dotted).ok());
    EXPECT_EQ(dotted, "127.0.0.1");
    EXPECT_TRUE(ConnectIpv4(client, address, port).ok());
    return client;
}

TEST(SocketTest, BytesTravelBothWaysAndAClosedPeerEndsTheStream) {
    Listener server;
    SocketHandle client = Connect(server.port);
    SocketHandle accepted = kNoSocket;
    ASSERT_TRUE(AcceptConnection(server.socket, &accepted, 5000).ok());

    std::string big(300000, 'x'); // more than one send buffer: SendAll must loop
    std::thread sender([&] { EXPECT_TRUE(SendAll(client, big).ok()); });
    std::string received;
    char buffer[8192];
    while (received.size() < big.size()) {
        SocketResult r = ReceiveSome(accepted, buffer, sizeof buffer, 5000);
        ASSERT_EQ(r.status, SocketStatus::Done);
        received.append(buffer, r.bytes);
    }
    sender.join();
    EXPECT_EQ(received, big);

    ASSERT_TRUE(SendAll(accepted, "reply").ok());
    SocketResult r = ReceiveSome(client, buffer, sizeof buffer, 5000);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(std::string(buffer, r.bytes), "reply");

    EXPECT_EQ(CloseSocket(accepted), 0);
    EXPECT_EQ(ReceiveSome(client, buffer, sizeof buffer, 5000).status, SocketStatus::PeerClosed);
    EXPECT_EQ(CloseSocket(client), 0);
}

TEST(SocketTest, AQuietPeerTimesOutAndNobodyListeningIsRefused) {
    uint16_t closedPort = 0;
    {
        Listener server;
        SocketHandle client = Connect(server.port);
        char buffer[16];
        SocketResult r = ReceiveSome(client, buffer, sizeof buffer, 50);
        EXPECT_EQ(r.status, SocketStatus::TimedOut);
        CloseSocket(client);
        closedPort = server.port;
    }
    SocketHandle client = kNoSocket;
    ASSERT_TRUE(OpenTcpSocket(&client).ok());
    SocketResult refused = ConnectIpv4(client, 0x0100007Fu, closedPort); // 127.0.0.1, as stored
    EXPECT_EQ(refused.status, SocketStatus::Failed);
    EXPECT_NE(refused.code, 0);
    CloseSocket(client);
}

TEST(SocketTest, AcceptWaitsOnlyAsLongAsAsked) {
    Listener server;
    SocketHandle accepted = kNoSocket;
    EXPECT_EQ(AcceptConnection(server.socket, &accepted, 50).status, SocketStatus::TimedOut);
    EXPECT_EQ(accepted, kNoSocket);
}

// A connected pair on loopback, both ends closed at the end of the test.
struct Connection {
    Listener server;
    SocketHandle client = Connect(server.port);
    SocketHandle accepted = kNoSocket;
    Connection() { EXPECT_TRUE(AcceptConnection(server.socket, &accepted, 5000).ok()); }
    ~Connection() {
        CloseSocket(client);
        CloseSocket(accepted);
    }
};

// Everything that arrives on `socket` until the peer closes it.
std::string ReceiveUntilClosed(SocketHandle socket) {
    std::string received;
    char buffer[8192];
    for (;;) {
        SocketResult r = ReceiveSome(socket, buffer, sizeof buffer, 5000);
        if (!r.ok())
            return received;
        received.append(buffer, r.bytes);
    }
}

TEST(SocketTest, ShutdownEndsASendBlockedOnAPeerThatDoesNotRead) {
    Connection c;
    SocketResult sent;
    // Far more than the buffers of both ends hold: the send blocks until the shutdown.
    std::thread sender([&] { sent = SendAll(c.accepted, std::string(64 << 20, 'x')); });
    ShutdownSocket(c.accepted);
    sender.join();
    EXPECT_EQ(sent.status, SocketStatus::Failed);
}

TEST(SendFileRangeTest, SendsTheRangeAndFailsOnShortOrMissingFiles) {
    testsupport::TempDir dir;
    std::string content(300000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 7919) >> 3);
    std::ofstream(dir / "f.bin", std::ios::binary) << content;

    const struct {
        uint64_t offset, count;
        bool ok;
    } cases[] = {
        {0, 300000, true}, {1000, 250000, true},  {299999, 1, true},
        {5, 0, true},      {299000, 2000, false}, // the file ends inside the range
    };
    for (const auto& k : cases) {
        Connection c;
        SocketResult result;
        std::thread sender([&] {
            result = SendFileRange(c.accepted, dir / "f.bin", k.offset, k.count);
            ShutdownSocket(c.accepted);
        });
        std::string received = ReceiveUntilClosed(c.client);
        sender.join();
        EXPECT_EQ(result.ok(), k.ok) << k.offset << "+" << k.count;
        if (k.ok)
            EXPECT_EQ(received, content.substr(k.offset, k.count)) << k.offset << "+" << k.count;
        else
            EXPECT_EQ(received, content.substr(k.offset)) << "what the file holds goes out";
    }

    Connection c;
    SocketResult missing = SendFileRange(c.accepted, dir / "none.bin", 0, 10);
    EXPECT_EQ(missing.status, SocketStatus::Failed);
    EXPECT_NE(missing.code, 0);
}

TEST(SendFileRangeTest, APeerThatWentAwayIsAFailureNotASignal) {
    testsupport::TempDir dir;
    std::ofstream(dir / "big.bin", std::ios::binary) << std::string(8 << 20, 'b');
    Connection c;
    CloseSocket(c.client);
    c.client = kNoSocket;
    SocketResult r = SendFileRange(c.accepted, dir / "big.bin", 0, 8 << 20);
    EXPECT_EQ(r.status, SocketStatus::Failed);
#ifndef _WIN32
    // POSIX only: the broken pipe's signal was taken back, none is left waiting for the thread.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
#endif
}

} // namespace
