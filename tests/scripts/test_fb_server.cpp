/*
 * Exercises start-fb-server.sh and stop-fb-server.sh on a server folder inside a temporary
 * directory. ServerFolder ties one folder to both scripts, reads back the port and SYSDBA password
 * the start script leaves there, and stops the server when the test ends. The first test starts,
 * queries over TCP, restarts and stops the server, and compares the SHA-256 of the system's
 * Firebird configuration before and after. The second asks for a chosen port, and then for a port
 * that a listening socket already holds. The helpers probe ports and read files, and give empty or
 * zero on failure instead of throwing.
 */
#include "tests/scripts/ScriptRun.h"
#include "tests/support/dbtest/LoopbackServer.h"
#include "tests/support/dbtest/TestDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char kSystemConfig[] = "/etc/firebird/3.0/firebird.conf";

// Returns an empty array when the file cannot be read, so a missing system configuration compares
// equal before and after.
QByteArray checksum(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

QString firstLine(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()).trimmed() : QString();
}

bool answers(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return socket.waitForConnected(2000);
}

// Listening on port 0 lets the system pick an unused port. The probe closes on return, which
// leaves the number free for the script; the result is 0 if listening failed.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// A server folder of the test's own; its server is stopped at the end whatever happened.
struct ServerFolder
{
    // Declared before path, which is built from it. Members also outlive the destructor body, so
    // the server is stopped before the folder is removed.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("server"));

    // Runs even when start never succeeded; the result is dropped.
    ~ServerFolder() { stop(); }
    scriptrun::Run start(const QStringList &port = {}) const { return scriptrun::script(QStringLiteral("start-fb-server.sh"), QStringList{path} + port); }
    scriptrun::Run stop() const { return scriptrun::script(QStringLiteral("stop-fb-server.sh"), {path}); }
    // A missing port file gives port 0, and a missing password file gives an empty password.
    dbtest::LoopbackServer server() const
    {
        dbtest::LoopbackServer server;
        server.port = firstLine(path + QStringLiteral("/port")).toInt();
        server.password = firstLine(path + QStringLiteral("/SYSDBA.password"));
        return server;
    }
};

} // namespace

// The tests' server lives in its folder: its own configuration, security database and
// SYSDBA password; the system's configuration stays as it was and the port is free again.
TEST(PrivateServer, StartsServesAndStopsLeavingTheSystemAlone)
{
    // Taken before anything starts, so the end of the test can prove the script never edited the
    // system file.
    const QByteArray systemConfig = checksum(kSystemConfig);
    ServerFolder folder;
    ASSERT_TRUE(folder.dir.isValid());
    const scriptrun::Run started = folder.start();
    ASSERT_EQ(started.exitCode, 0) << started.output.toStdString();
    const dbtest::LoopbackServer server = folder.server();
    ASSERT_GT(server.port, 0);
    EXPECT_EQ(server.password.size(), 24);
    EXPECT_TRUE(answers(server.port));
    EXPECT_TRUE(QFileInfo::exists(folder.path + QStringLiteral("/security3.fdb")));
    // The folder holds its own configuration, shown by a first line that is a comment.
    EXPECT_TRUE(firstLine(folder.path + QStringLiteral("/firebird.conf")).startsWith(QLatin1Char('#')));

    {
        // The enclosing block ends this database's life, which drops it while the server still
        // runs.
        dbtest::ServerDatabase db(server);
        EXPECT_TRUE(db.serverName().startsWith(QStringLiteral("localhost/%1:/").arg(server.port)));
        // A remote protocol starting with TCP shows the connection went through the network
        // listener and not through local access.
        EXPECT_EQ(dbtest::scalar(db.attachment(), QStringLiteral("select mon$remote_protocol from mon$attachments "
                                                                 "where mon$attachment_id = current_connection"))
                      .toString()
                      .left(3),
                  QStringLiteral("TCP"));
        fb::ConnectOptions wrong = db.options();
        wrong.password = QStringLiteral("wrong");
        fb::Attachment refused(dbtest::client());
        EXPECT_THROW(refused.connect(wrong), fb::Error);
    }

    // A second start on a running folder must succeed and keep the same port rather than move it.
    const scriptrun::Run again = folder.start();
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_EQ(folder.server().port, server.port) << again.output.toStdString();

    const scriptrun::Run stopped = folder.stop();
    EXPECT_EQ(stopped.exitCode, 0) << stopped.output.toStdString();
    EXPECT_FALSE(answers(server.port));
    EXPECT_FALSE(QFileInfo::exists(folder.path + QStringLiteral("/firebird.pid")));
    EXPECT_EQ(checksum(kSystemConfig), systemConfig);
}

TEST(PrivateServer, ListensOnTheGivenPortOrSaysItIsTaken)
{
    ServerFolder folder;
    ASSERT_TRUE(folder.dir.isValid());
    const int port = freePort();
    ASSERT_GT(port, 0);
    const scriptrun::Run started = folder.start({QString::number(port)});
    ASSERT_EQ(started.exitCode, 0) << started.output.toStdString();
    EXPECT_TRUE(started.output.contains(QStringLiteral("localhost/%1").arg(port))) << started.output.toStdString();
    EXPECT_EQ(folder.server().port, port);
    EXPECT_TRUE(answers(port));
    folder.stop();
    EXPECT_FALSE(answers(port));

    // Holding a listening socket keeps this port occupied while the script tries it; the refused
    // start must leave no pid file behind.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    const scriptrun::Run refused = folder.start({QString::number(taken.serverPort())});
    EXPECT_EQ(refused.exitCode, 1) << refused.output.toStdString();
    EXPECT_TRUE(refused.output.contains(QStringLiteral("is taken"))) << refused.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.path + QStringLiteral("/firebird.pid")));
}
