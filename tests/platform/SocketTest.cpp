// The socket calls against a server of the test's own on loopback.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/Socket.h"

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

} // namespace
