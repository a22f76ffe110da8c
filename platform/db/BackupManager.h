#pragma once
#include "platform/db/BackupOptions.h"
#include <functional>

namespace fb {

class Client;

// Backups through the engine's service manager. Each backup makes and frees its own
// service connection.
class BackupManager
{
public:
    using LineHandler = std::function<void(const QString &line)>;

    explicit BackupManager(Client &client);

    // Runs the backup to its end, handing each line of verbose output to `onLine` as it
    // comes. Throws fb::Error when the service fails (credentials, unreachable server,
    // missing database, unwritable target).
    void backup(const BackupOptions &options, const LineHandler &onLine = {});

    // "service_mgr" or "host:service_mgr".
    static QString serviceName(const QString &server);

private:
    Client &client_;
};

} // namespace fb
