#pragma once
#include "tests/fakes/webservice/RecordedRequest.h"
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <optional>

class QTcpSocket;

namespace fakews {

// A reply the test programs for a route.
struct RouteReply
{
    int status = 200;
    QByteArray body{};
    QByteArray contentType = "text/plain; charset=windows-1251";
    QByteArray extraHeaders{}; // whole header lines, each ended by CR LF
};

// How a route misbehaves.
struct RouteKnobs
{
    std::optional<RouteReply> reply; // instead of the fixture reply
    int status = 0;                  // overrides the status when not 0
    int stallMs = 0;                 // answer only after this long; -1 never
    bool closeWithoutReply = false;
    bool nonZipBody = false;       // 200 with an HTML page in place of the body
    std::optional<QByteArray> raw; // these bytes as they are, then close
};

// An HTTP/1.1 server on 127.0.0.1 that answers the scripts of the web
// service from the fixtures folder, and records every request. Runs on the
// thread that creates it; a client waiting in a local event loop on the same
// thread keeps it serviced. Can also stand as an HTTP proxy that demands
// Basic credentials.
class FakeWebService : public QObject
{
    Q_OBJECT
public:
    explicit FakeWebService(QString fixtureDir = defaultFixtureDir(), QObject *parent = nullptr);
    ~FakeWebService() override;

    bool listen(quint16 port = 0);
    quint16 port() const;
    QString address() const; // "127.0.0.1:port"

    // Routes are paths such as "/client_scripts/version9/get_mnn_by_tn.php".
    RouteKnobs &route(const QString &path);
    void setReply(const QString &path, RouteReply reply);
    void setStatus(const QString &path, int status);
    void setStall(const QString &path, int ms);
    void setCloseWithoutReply(const QString &path);
    void setNonZipBody(const QString &path);
    void setRawReply(const QString &path, const QByteArray &bytes);
    void resetRoutes();

    // Every request must carry Proxy-Authorization for user:password, else 407.
    void requireProxyAuthorization(const QString &user, const QString &password);
    // The same for "user:password" as raw bytes (e.g. Windows-1251).
    void requireProxyAuthorizationBytes(const QByteArray &userColonPassword);

    const QList<RecordedRequest> &requests() const { return requests_; }
    QList<RecordedRequest> requestsTo(const QString &path) const;
    void clearRequests() { requests_.clear(); }

    static QString defaultFixtureDir();
    static QString scriptPath(const QString &script); // "/client_scripts/version9/" + script

signals:
    void requestRecorded();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const RecordedRequest &request);
    bool proxyAuthorized(const RecordedRequest &request) const;
    RouteReply fixtureReply(const RecordedRequest &request) const;

    QTcpServer server_;
    QString fixtureDir_;
    QHash<QString, RouteKnobs> routes_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    QList<RecordedRequest> requests_;
    QByteArray proxyCredentials_;
};

}
