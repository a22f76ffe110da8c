/*
 * Runs a database backup through the service manager. It attaches with credentials, starts the
 * backup action with its flags, then polls for output lines until an empty line marks the end. The
 * service handle is detached on every path: on failure with endOrDrop before rethrowing, otherwise
 * with end.
 */
#include "platform/db/BackupManager.h"
#include "platform/db/Client.h"
#include "platform/db/EngineRoot.h"
#include "platform/db/LockFolderGuard.h"
#include "platform/db/Handle.h"
#include "platform/db/ParameterBlock.h"
#include "platform/db/SignalKeeper.h"
#include "platform/db/Status.h"

namespace fb {
namespace {

unsigned littleEndian16(const unsigned char *p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }

// Reads output lines until the service says it is done.
void readLines(Firebird::IService *service, Status &status, const BackupManager::LineHandler &onLine)
{
    const unsigned char items[] = {isc_info_svc_line};
    std::vector<unsigned char> buffer(32000); // the length travels in 16 bits
    for (;;) {
        service->query(&status, 0, nullptr, sizeof items, items, unsigned(buffer.size()), buffer.data());
        const unsigned char *p = buffer.data();
        // Any reply whose first byte is not the line item also ends the reading.
        if (*p != isc_info_svc_line)
            return;
        const unsigned length = littleEndian16(p + 1);
        if (length == 0)
            return; // no more output: the service has ended
        // Lines are still read when there is no handler, because polling is what waits for the
        // service to finish.
        if (onLine)
            onLine(QString::fromUtf8(reinterpret_cast<const char *>(p + 3), int(length)));
    }
}

} // namespace

BackupManager::BackupManager(Client &client) : client_(client) {}

// An empty server means the local manager; for example, "host" gives "host:service_mgr".
QString BackupManager::serviceName(const QString &server) { return server.isEmpty() ? QStringLiteral("service_mgr") : server + QStringLiteral(":service_mgr"); }

void BackupManager::backup(const BackupOptions &options, const LineHandler &onLine)
{
    // This machine's service manager opens the file with this process's engine.
    const LockFolderGuard guard =
        options.server.isEmpty() ? LockFolderGuard::forDatabase(options.database, EngineRoot::lockFolder(), false) : LockFolderGuard();
    Status status(client_);
    ParameterBlock attach(client_, status, Firebird::IXpbBuilder::SPB_ATTACH);
    attach.text(isc_spb_user_name, options.user).text(isc_spb_password, options.password);
    Handle<Firebird::IService> service;
    {
        SignalKeeper keeper;
        service.reset(client_.provider()->attachServiceManager(&status, serviceName(options.server).toUtf8().constData(), attach.length(), attach.data()));
    }
    // The lambda captures status by reference, so the detach reports through the same status as
    // the other calls.
    const auto detach = [&status](Firebird::IService *manager) { manager->detach(&status); };
    try {
        // Options combine as bits, so with both defaults on the flags are ignore_limbo together
        // with non_transportable.
        int flags = 0;
        if (options.ignoreLimbo)
            flags |= isc_spb_bkp_ignore_limbo;
        if (options.nonTransportable)
            flags |= isc_spb_bkp_non_transportable;
        ParameterBlock start(client_, status, Firebird::IXpbBuilder::SPB_START);
        start.tag(isc_action_svc_backup).text(isc_spb_dbname, options.database).text(isc_spb_bkp_file, options.backupFile).number(isc_spb_options, flags);
        if (options.verbose)
            start.tag(isc_spb_verbose);
        service->start(&status, start.length(), start.data());
        // Returns only when the service reports no more output.
        readLines(service.get(), status, onLine);
    } catch (...) {
        service.endOrDrop(detach);
        throw;
    }
    service.end(detach);
}

} // namespace fb
