#pragma once
#include "platform/db/Attachment.h"
#include <QTemporaryDir>

namespace dbtest {

// The tests' own Firebird server on 127.0.0.1 (scripts/start-fb-server.sh starts it):
// its port and SYSDBA password come from $KVIRON_TEST_FB_PORT and
// $KVIRON_FB_SYSDBA_PASSWORD, else from the files of its folder fb-server in the build.
struct LoopbackServer
{
    int port = 0;
    QString password;          // SYSDBA
    QString unavailableReason; // why it cannot be used; empty when it can

    bool available() const { return unavailableReason.isEmpty(); }
    // "localhost/PORT": the host part of a database name, and the service manager's.
    QString host() const { return QStringLiteral("localhost/") + QString::number(port); }
    // The name that reaches the file `path` of this machine through the server.
    QString databaseName(const QString &path) const { return host() + QLatin1Char(':') + path; }
    static LoopbackServer probe();
};

// A new database created through the loopback server, in a temporary folder that the
// server's user can write; dropped at the end. Check server.available() first.
class ServerDatabase
{
public:
    explicit ServerDatabase(const LoopbackServer &server);
    ~ServerDatabase();

    QString localPath() const { return path_; } // the file on this machine
    QString serverName() const { return host_ + QLatin1Char(':') + path_; }
    fb::ConnectOptions options() const;
    fb::Attachment &attachment() { return attachment_; }

private:
    QTemporaryDir dir_;
    QString path_;
    QString host_;
    QString password_;
    fb::Attachment attachment_;
};

} // namespace dbtest

// Skips the current test, saying why, when the loopback server cannot be reached.
#define DBTEST_REQUIRE_SERVER(server)                                 \
    do {                                                              \
        if (!(server).available())                                    \
            GTEST_SKIP() << (server).unavailableReason.toStdString(); \
    } while (false)
