/*
 * A local HTTP server for tests that records every request and answers it from fixture files,
 * unless a route's knobs say otherwise. Each connection's bytes are buffered until takeRequest
 * yields one whole request. That request is recorded, requestRecorded is emitted, and handle
 * checks the proxy credentials and then the route's knobs: close without reply, raw bytes, an
 * overridden reply, status or non-zip page, and a stall. Knobs are keyed by path with a leading
 * slash, and every answer closes the connection.
 */
#include "tests/fakes/webservice/FakeWebService.h"
#include "tests/fakes/webservice/FixtureReplies.h"
#include "tests/fakes/webservice/HttpWire.h"
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace fakews {
namespace {
// Keeps route lookups and request filters in agreement whether or not the caller wrote the leading
// slash.
QString normalisedPath(const QString &path) { return path.startsWith('/') ? path : '/' + path; }

const QByteArray kNonZipPage = "<html><body>Сервис временно недоступен</body></html>";
}

FakeWebService::FakeWebService(QString fixtureDir, QObject *parent) : QObject(parent), fixtureDir_(std::move(fixtureDir))
{
    connect(&server_, &QTcpServer::newConnection, this, &FakeWebService::onNewConnection);
}

// Open connections are dropped first, while the buffers their handlers use
// still exist (a socket going with the server signals its disconnection).
FakeWebService::~FakeWebService()
{
    server_.close();
    for (QTcpSocket *socket : server_.findChildren<QTcpSocket *>()) {
        socket->disconnect(this);
        socket->abort();
    }
}

// Binds to loopback only. Port 0 lets the system pick a port, which is read back through port.
bool FakeWebService::listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }
quint16 FakeWebService::port() const { return server_.serverPort(); }
QString FakeWebService::address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

QString FakeWebService::defaultFixtureDir()
{
    // The KVIRON_SOURCE_DIR environment variable overrides the compile-time source folder.
    return qEnvironmentVariable("KVIRON_SOURCE_DIR", QStringLiteral(KV_FAKE_SOURCE_DIR)) + "/tests/fixtures/webservice";
}

QString FakeWebService::scriptPath(const QString &script) { return "/client_scripts/version9/" + script; }

// operator[] creates default knobs on first use, so each setter changes one field of a fresh or
// existing route.
RouteKnobs &FakeWebService::route(const QString &path) { return routes_[normalisedPath(path)]; }
void FakeWebService::setReply(const QString &path, RouteReply reply) { route(path).reply = std::move(reply); }
void FakeWebService::setStatus(const QString &path, int status) { route(path).status = status; }
void FakeWebService::setStall(const QString &path, int ms) { route(path).stallMs = ms; }
void FakeWebService::setCloseWithoutReply(const QString &path) { route(path).closeWithoutReply = true; }
void FakeWebService::setNonZipBody(const QString &path) { route(path).nonZipBody = true; }
void FakeWebService::setRawReply(const QString &path, const QByteArray &bytes) { route(path).raw = bytes; }
void FakeWebService::resetRoutes() { routes_.clear(); }

void FakeWebService::requireProxyAuthorization(const QString &user, const QString &password)
{
    requireProxyAuthorizationBytes((user + ':' + password).toUtf8());
}

// Stored as the full header value, Basic plus the base64 of user:password, so it can be compared
// directly.
void FakeWebService::requireProxyAuthorizationBytes(const QByteArray &userColonPassword) { proxyCredentials_ = "Basic " + userColonPassword.toBase64(); }

QList<RecordedRequest> FakeWebService::requestsTo(const QString &path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : requests_)
        if (r.path() == normalisedPath(path))
            out.append(r);
    return out;
}

void FakeWebService::onNewConnection()
{
    // Drains every pending socket. When a socket disconnects, its buffer is dropped and the socket
    // is deleted later, after its signals are done.
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeWebService::onReadyRead(QTcpSocket *socket)
{
    // Bytes are kept per socket until takeRequest finds a whole request in them.
    QByteArray &buffer = buffers_[socket];
    buffer += socket->readAll();
    // One request per connection: every answer closes it.
    if (auto request = takeRequest(buffer)) {
        // Any further bytes on this socket are ignored.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        requests_.append(*request);
        emit requestRecorded();
        handle(socket, *request);
    }
}

bool FakeWebService::proxyAuthorized(const RecordedRequest &request) const
{
    // When no credentials are required, every request passes.
    return proxyCredentials_.isEmpty() || request.header("Proxy-Authorization") == proxyCredentials_;
}

RouteReply FakeWebService::fixtureReply(const RecordedRequest &request) const
{
    // value returns default knobs for unknown paths without adding them.
    const RouteKnobs knobs = routes_.value(request.path());
    // An explicit reply beats the fixture file. nonZipBody then replaces either with a 200 HTML
    // page, and a non-zero status overrides the code of whichever reply was chosen.
    RouteReply reply = knobs.reply ? *knobs.reply : fixtureReplyFor(fixtureDir_, request);
    if (knobs.nonZipBody)
        reply = {200, kNonZipPage, "text/html"};
    if (knobs.status != 0)
        reply.status = knobs.status;
    return reply;
}

void FakeWebService::handle(QTcpSocket *socket, const RecordedRequest &request)
{
    if (!proxyAuthorized(request)) {
        socket->write(formatResponse(407, "text/html", "<html>407</html>", "Proxy-Authenticate: Basic realm=\"kviron\"\r\n"));
        socket->disconnectFromHost();
        return;
    }
    const RouteKnobs knobs = routes_.value(request.path());
    if (knobs.closeWithoutReply) {
        socket->disconnectFromHost();
        return;
    }
    const RouteReply reply = fixtureReply(request);
    // Raw bytes are sent as they are, skipping the reply formatting but not the stall.
    const QByteArray bytes = knobs.raw ? *knobs.raw : formatResponse(reply.status, reply.contentType, reply.body, reply.extraHeaders);
    // The socket may be gone or closed before a stalled answer runs, so it is reached through
    // QPointer and checked first.
    QPointer<QTcpSocket> guarded(socket);
    auto answer = [guarded, bytes] {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
            return;
        guarded->write(bytes);
        guarded->disconnectFromHost();
    };
    // A negative stall never answers. A positive stall uses the socket as the timer's context, so
    // the pending answer is dropped if the socket is deleted.
    if (knobs.stallMs < 0)
        return;
    if (knobs.stallMs > 0)
        QTimer::singleShot(knobs.stallMs, socket, answer);
    else
        answer();
}

}
