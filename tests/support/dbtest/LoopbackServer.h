#pragma once
#include "platform/db/Attachment.h"
#include <QTemporaryDir>

namespace dbtest {

// The Firebird server on 127.0.0.1:3050 (scripts/start-fb-server.sh starts it).
struct LoopbackServer
{
    QString password;          // SYSDBA: $KVIRON_FB_SYSDBA_PASSWORD or /etc/firebird/3.0/SYSDBA.password
    QString unavailableReason; // why it cannot be used; empty when it can

    bool available() const { return unavailableReason.isEmpty(); }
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
    QString serverName() const { return "localhost:" + path_; }
    fb::ConnectOptions options() const;
    fb::Attachment &attachment() { return attachment_; }

private:
    QTemporaryDir dir_;
    QString path_;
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
