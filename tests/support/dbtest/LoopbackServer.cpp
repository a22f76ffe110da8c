#include "LoopbackServer.h"
#include "TestDatabase.h"
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <stdexcept>

namespace dbtest {
namespace {

QString readPasswordFile()
{
    QFile file(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression line(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\n]*)\"?"), QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(file.readAll())).captured(1);
}

} // namespace

LoopbackServer LoopbackServer::probe()
{
    LoopbackServer server;
    server.password = qEnvironmentVariable("KVIRON_FB_SYSDBA_PASSWORD");
    if (server.password.isEmpty())
        server.password = readPasswordFile();
    if (server.password.isEmpty()) {
        server.unavailableReason = "no SYSDBA password: /etc/firebird/3.0/SYSDBA.password unreadable and KVIRON_FB_SYSDBA_PASSWORD unset";
        return server;
    }
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), 3050);
    if (!socket.waitForConnected(3000))
        server.unavailableReason = "no Firebird server answers on 127.0.0.1:3050 (scripts/start-fb-server.sh starts it): " + socket.errorString();
    return server;
}

ServerDatabase::ServerDatabase(const LoopbackServer &server)
    : password_(server.password), attachment_(client())
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    // The server runs as its own user: it must be able to write the folder.
    QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7777));
    path_ = dir_.filePath(QStringLiteral("server.fdb"));
    fb::CreateOptions create;
    static_cast<fb::ConnectOptions &>(create) = options();
    attachment_.create(create);
}

ServerDatabase::~ServerDatabase()
{
    try {
        if (!attachment_.isConnected())
            attachment_.connect(options());
        attachment_.dropDatabase();
    } catch (const fb::Error &) {
        // the folder goes anyway
    }
}

fb::ConnectOptions ServerDatabase::options() const
{
    fb::ConnectOptions options;
    options.database = serverName();
    options.password = password_;
    return options;
}

} // namespace dbtest
