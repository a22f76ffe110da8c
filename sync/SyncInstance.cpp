/*
 * Ties the single-instance lock to a local socket. acquire takes the named lock and builds the
 * instance only when the lock is free. The instance listens on the lock file's path plus
 * ".socket". A later start calls requestSettings, which connects, sends one line and waits for the
 * server to hang up. For a message that starts with "settings", the server emits settingsRequested
 * and then disconnects.
 */
#include "sync/SyncInstance.h"

#include <QFile>
#include <QLocalSocket>

namespace {
const char kRequest[] = "settings\n";
}

QString SyncInstance::socketPath() { return sys::InstanceLock::lockFilePath(QStringLiteral("KvironSyncMutexFlag")) + QStringLiteral(".socket"); }

std::unique_ptr<SyncInstance> SyncInstance::acquire()
{
    auto lock = sys::InstanceLock::tryAcquire(QStringLiteral("KvironSyncMutexFlag"));
    if (!lock)
        return nullptr;
    return std::unique_ptr<SyncInstance>(new SyncInstance(std::move(*lock)));
}

SyncInstance::SyncInstance(sys::InstanceLock lock) : lock_(std::move(lock))
{
    if (!lock_.refusal().isEmpty())
        return; // the folder is not ours: nothing is removed or made there
    // The lock is ours, so a socket file left behind belongs to a dead instance.
    QFile::remove(socketPath());
    // Only the same user's processes may connect.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(socketPath());
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        // Drains every pending connection, since one newConnection signal can cover several.
        while (QLocalSocket *socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith("settings"))
                    emit settingsRequested();
                socket->disconnectFromServer();
            });
            // Each socket deletes itself once it is disconnected, so the server leaks none.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool SyncInstance::requestSettings()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(kRequest);
    const bool sent = socket.waitForBytesWritten(2000);
    // The result depends only on the write; a server that never hangs up costs just this wait.
    socket.waitForDisconnected(2000);
    return sent;
}
