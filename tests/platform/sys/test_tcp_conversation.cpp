#include "platform/sys/TcpConversation.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// What the peer does with a connection.
enum class Peer {
    Echo,            // answers "got <n>" once it has the whole request, then closes
    AnswerAndStay,   // answers "hello" and keeps the connection open
    Silent,          // reads and never answers
    CloseAtOnce,     // closes before reading anything
    ResetAfterHello, // answers "hello", then resets
};

class Listener
{
public:
    Listener(Peer peer, qsizetype expected, const QHostAddress &address = QHostAddress::LocalHost) : peer_(peer), expected_(expected)
    {
        listening_ = server_.listen(address);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                take(socket);
        });
    }

    bool listening() const { return listening_; }
    quint16 port() const { return server_.serverPort(); }
    qsizetype receivedBytes() const { return received_; }

private:
    void take(QTcpSocket *socket)
    {
        switch (peer_) {
        case Peer::CloseAtOnce: socket->close(); return;
        case Peer::AnswerAndStay: socket->write("hello"); return;
        case Peer::ResetAfterHello:
            socket->write("hello");
            socket->flush();
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            QTimer::singleShot(50ms, socket, [socket] { socket->abort(); });
            return;
        case Peer::Silent:
        case Peer::Echo: break;
        }
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            received_ += socket->readAll().size();
            if (peer_ == Peer::Echo && received_ >= expected_) {
                socket->write("got " + QByteArray::number(received_));
                socket->disconnectFromHost();
            }
        });
    }

    QTcpServer server_;
    bool listening_ = false;
    Peer peer_;
    qsizetype expected_;
    qsizetype received_ = 0;
};

struct Case
{
    const char *name;
    Peer peer;
    bool stopAtHello; // the handler wants no more after "hello"
    sys::TcpEnd end;
    QByteArray reply;
};

}

// Every way a conversation can end with a peer on loopback: the whole reply
// before the close, the handler done, a silent peer held to the deadline, a
// close or a reset before or after the answer.
TEST(TcpConversation, EndsAsThePeerAndTheHandlerSay)
{
    const Case cases[] = {
        {"echo", Peer::Echo, false, sys::TcpEnd::Closed, "got 7"},
        {"handler done", Peer::AnswerAndStay, true, sys::TcpEnd::Done, "hello"},
        {"silent", Peer::Silent, false, sys::TcpEnd::TimedOut, ""},
        {"closed at once", Peer::CloseAtOnce, false, sys::TcpEnd::Closed, ""},
        {"reset after hello", Peer::ResetAfterHello, false, sys::TcpEnd::Closed, "hello"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Listener listener(c.peer, 7);
        QByteArray reply;
        const auto outcome = sys::converseOverTcp(QStringLiteral("127.0.0.1"), listener.port(), "request", 800ms, [&](const QByteArray &chunk) {
            reply += chunk;
            return c.stopAtHello && reply == "hello";
        });
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_TRUE(outcome.connected);
        EXPECT_EQ(reply, c.reply);
    }
}

// A request far above the socket buffers goes out whole, and the caller's
// timers run while it does.
TEST(TcpConversation, ALargeRequestGoesOutWholeWhileTimersRun)
{
    const QByteArray request(24 * 1024 * 1024, 'x');
    Listener listener(Peer::Echo, request.size());
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1ms);
    QByteArray reply;
    const auto outcome = sys::converseOverTcp(QStringLiteral("127.0.0.1"), listener.port(), request, 20s, [&](const QByteArray &chunk) {
        reply += chunk;
        return false;
    });
    EXPECT_EQ(outcome.end, sys::TcpEnd::Closed);
    EXPECT_EQ(reply, "got " + QByteArray::number(request.size()));
    EXPECT_EQ(listener.receivedBytes(), request.size());
    EXPECT_GT(ticks, 0);
}

// A name, not an address, is looked up on the look-up thread and reached; an
// IPv6 address as a URL gives it (without brackets) is taken as it is.
TEST(TcpConversation, NamesAndIPv6AddressesAreReached)
{
    const std::pair<QString, QHostAddress> hosts[] = {{QStringLiteral("localhost"), QHostAddress(QHostAddress::LocalHost)},
                                                      {QStringLiteral("::1"), QHostAddress(QHostAddress::LocalHostIPv6)}};
    for (const auto &[host, address] : hosts) {
        SCOPED_TRACE(host.toStdString());
        Listener listener(Peer::Echo, 7, address);
        if (!listener.listening() && address.protocol() == QAbstractSocket::IPv6Protocol)
            continue; // no IPv6 loopback on this machine
        ASSERT_TRUE(listener.listening());
        QByteArray reply;
        const auto outcome = sys::converseOverTcp(host, listener.port(), "request", 5s, [&](const QByteArray &chunk) {
            reply += chunk;
            return false;
        });
        EXPECT_EQ(outcome.end, sys::TcpEnd::Closed);
        EXPECT_EQ(reply, "got 7");
    }
}

// No connection: a port nobody listens on fails at once; a name that does not
// resolve (or whose look-up hangs on a dead network) ends by the deadline.
TEST(TcpConversation, NoConnectionFailsWithinTheDeadline)
{
    quint16 freePort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        freePort = probe.serverPort();
    }
    const auto never = [](const QByteArray &) { return false; };
    QElapsedTimer clock;
    clock.start();
    const auto refused = sys::converseOverTcp(QStringLiteral("127.0.0.1"), freePort, "request", 5s, never);
    EXPECT_EQ(refused.end, sys::TcpEnd::Failed);
    EXPECT_FALSE(refused.connected);
    EXPECT_LT(clock.elapsed(), 2000);

    for (const QString &host : {QStringLiteral("kviron-no-such-host.invalid"), QString(), QStringLiteral("bad\nname")}) {
        SCOPED_TRACE(host.toStdString());
        clock.restart();
        const auto outcome = sys::converseOverTcp(host, 80, "request", 1500ms, never);
        EXPECT_NE(outcome.end, sys::TcpEnd::Done);
        EXPECT_NE(outcome.end, sys::TcpEnd::Closed);
        EXPECT_FALSE(outcome.connected);
        EXPECT_LT(clock.elapsed(), 3000);
    }
}
