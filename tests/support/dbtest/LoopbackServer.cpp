/*
 * Finds the tests' loopback Firebird server and creates databases through it. probe reads the port
 * and SYSDBA password from environment variables, or else from the build's fb-server files, and
 * then tries a TCP connection. When either step fails it leaves a reason in unavailableReason.
 * ServerDatabase creates a database file in a temporary folder, under a name routed through that
 * server, and drops it when destroyed.
 */
#include "tests/support/dbtest/LoopbackServer.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "tests/common/TestEnv.h"
#include <QFile>
#include <QTcpSocket>
#include <stdexcept>

namespace dbtest {
namespace {

// The first line of the file `name` in the build's server folder.
QString serverFile(const char *name)
{
    QFile file(testenv::buildDir() + QStringLiteral("/fb-server/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

// A non-empty environment variable wins; otherwise the file is read, and either source may give an
// empty string.
QString setting(const char *variable, const char *fileName)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? serverFile(fileName) : value;
}

} // namespace

LoopbackServer LoopbackServer::probe()
{
    LoopbackServer server;
    server.password = setting("KVIRON_FB_SYSDBA_PASSWORD", "SYSDBA.password");
    bool number = false;
    server.port = setting("KVIRON_TEST_FB_PORT", "port").toInt(&number);
    // A port that is not a number, zero or negative, or an empty password, fails here before any
    // network attempt.
    if (!number || server.port <= 0 || server.password.isEmpty()) {
        server.unavailableReason = "no test server: KVIRON_TEST_FB_PORT and KVIRON_FB_SYSDBA_PASSWORD unset and no "
                                   "build/fb-server (scripts/start-fb-server.sh build/fb-server starts one)";
        return server;
    }
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(server.port));
    // Port and password stay filled even when the connection fails.
    if (!socket.waitForConnected(3000))
        server.unavailableReason = QStringLiteral("no Firebird server answers on 127.0.0.1:%1 (scripts/start-fb-server.sh "
                                                  "build/fb-server starts one): %2")
                                       .arg(server.port)
                                       .arg(socket.errorString());
    return server;
}

ServerDatabase::ServerDatabase(const LoopbackServer &server) : host_(server.host()), password_(server.password), attachment_(client())
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    // The server may run as another user: it must be able to write the folder.
    QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7777));
    path_ = dir_.filePath(QStringLiteral("server.fdb"));
    fb::CreateOptions create;
    // Assigning to the ConnectOptions part of create copies the database name and password into
    // the creation options.
    static_cast<fb::ConnectOptions &>(create) = options();
    attachment_.create(create);
}

ServerDatabase::~ServerDatabase()
{
    // Reconnects if needed so the drop can run. fb::Error is swallowed because an exception
    // leaving a destructor would end the program.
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
