#pragma once
#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

namespace sys {

// How a conversation ended.
enum class TcpEnd {
    Done,     // the reply handler wanted no more
    Closed,   // the peer closed (or reset) the connection
    Failed,   // no connection to any address of the host, or a socket error
    TimedOut, // the deadline passed first
};

struct TcpOutcome
{
    TcpEnd end = TcpEnd::Failed;
    bool connected = false; // a connection was made (the request may have gone out)
};

// One TCP conversation on the calling thread: looks the host up, connects to
// its addresses in turn, writes `request` once and hands every received chunk
// to `received` until it answers true, the peer closes or `timeout` passes. A
// local event loop that excludes user input runs meanwhile; a slow name look-up
// runs on a thread of its own and never holds the caller past the deadline.
TcpOutcome converseOverTcp(const QString &host, quint16 port, const QByteArray &request, std::chrono::milliseconds timeout,
                           const std::function<bool(const QByteArray &)> &received);

}
