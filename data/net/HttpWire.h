#pragma once
#include <QByteArray>
#include <optional>

namespace net {

// One HTTP/1.1 reply read from the bytes of a connection that the server
// closes after it. The client sends each request exactly once: it never
// opens a second connection for it, whatever comes back.
class HttpReplyReader
{
public:
    explicit HttpReplyReader(qint64 maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

    enum class State {
        Incomplete,
        Complete,
        Failed
    };

    // Takes the next bytes; Complete once a whole reply is there.
    State add(const QByteArray &bytes);
    // The connection closed: a body without a length ends here.
    State finish();

    int status() const { return status_; }
    const QByteArray &body() const { return body_; }

private:
    State parse();
    State parseHead();
    State parseChunks();
    State fail();

    qint64 maxBodyBytes_;
    QByteArray buffer_;
    QByteArray body_;
    State state_ = State::Incomplete;
    bool headRead_ = false;
    bool chunked_ = false;
    std::optional<qint64> contentLength_;
    int status_ = 0;
};

// The request bytes: request line, Host, the given headers, Content-Length
// for a body, Connection: close, then the body.
QByteArray formatRequest(const QByteArray &method, const QByteArray &target, const QByteArray &host, const QList<std::pair<QByteArray, QByteArray>> &headers,
                         const QByteArray &body, bool withBody);

}
