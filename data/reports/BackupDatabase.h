#pragma once
// Database backups through the engine's backup service, into day-stamped
// files beside the database file on the machine that holds it.

#include "data/db/IConnectionSettings.h"

#include <QDateTime>
#include <QString>
#include <functional>

// Where a backup runs: over TCP to a server, or on this machine's engine.
struct BackupRoute
{
    QString server;   // empty: this machine
    QString database; // the path on that machine
};

namespace backup {

// The route of a connection's database name: "host:path" goes to that
// server (also "localhost:"); a path without a host part is local. A
// Windows drive letter ("C:\...") is a path, not a host.
BackupRoute routeOf(const QString &dbName);

// Folder of the database file + Prefix + "_" + day of month ("dd") + ".fbk".
QString fileName(const QString &database, const QString &Prefix, const QDate &day);

// Where a local backup is written until the engine reports success.
QString asideFileName(const QString &backupFile);

// The prefixes the callers use.
QString prefixAfterZReport();                       // "kvirondesk"
QString prefixSettingsButton(const QTime &time);    // "backup" + "HHMM"
QString prefixBeforeStockCount(int stockCountId);   // "BeforeInv" + id
QString prefixAfterStockCount(const QDateTime &at); // "AfterInv-yyyy-mm-dd-HH-MM"

}

// The main window's progress bar and first status panel.
class IBackupView
{
public:
    virtual ~IBackupView() = default;
    virtual void setProgress(int position, int maximum) = 0;
    virtual void stepProgress() = 0;
    virtual void showStatus(const QString &text) = 0;
    // Repaints the window and processes pending messages.
    virtual void refresh() = 0;
};

inline const QString BackupDoneText = QStringLiteral("Резервная копия создана");
inline constexpr int BackupProgressMaximum = 30;

// Makes one backup of the connection's database with the given prefix, with
// the connection's user, password and client library. Throws fb::Error when
// the service fails, and when a backup is already running.
void BackupDatabase(const QString &Prefix, const ConnectionParams &Connection, IBackupView &View);

// The backup service's text event: the line in the status panel, one step.
void DBBackupTextNotify(IBackupView &View, const QString &Text);
