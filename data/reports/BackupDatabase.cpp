#include "data/reports/BackupDatabase.h"

#include "platform/db/BackupManager.h"
#include "platform/db/Client.h"
#include "platform/ui/Clock.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

bool &BackupRunning()
{
    static bool running = false;
    return running;
}

// Marks a backup as running for its scope.
class RunningBackup
{
public:
    RunningBackup()
    {
        if (BackupRunning())
            throw fb::Error(QStringLiteral("Резервная копия уже создается. Дождитесь окончания."));
        BackupRunning() = true;
    }
    ~RunningBackup() { BackupRunning() = false; }
    RunningBackup(const RunningBackup &) = delete;
    RunningBackup &operator=(const RunningBackup &) = delete;
};

}

BackupRoute BackupRouteOf(const QString &dbName)
{
    static const QRegularExpression hostPart(QStringLiteral("^([^:/\\\\]{2,}(?:/\\d+)?):(.+)$"));
    const auto m = hostPart.match(dbName.trimmed());
    if (m.hasMatch())
        return {m.captured(1), m.captured(2)};
    return {QString(), dbName.trimmed()};
}

QString BackupFileName(const QString &database, const QString &Prefix, const QDate &day)
{
    const qsizetype slash = std::max(database.lastIndexOf(QLatin1Char('/')), database.lastIndexOf(QLatin1Char('\\')));
    return database.left(slash + 1) + Prefix + QLatin1Char('_') + day.toString(QStringLiteral("dd")) + QStringLiteral(".fbk");
}

QString BackupPrefixAfterZReport()
{
    return QStringLiteral("kvirondesk");
}

QString BackupPrefixSettingsButton(const QTime &time)
{
    return QStringLiteral("backup") + time.toString(QStringLiteral("HHmm"));
}

QString BackupPrefixBeforeStockCount(int stockCountId)
{
    return QStringLiteral("BeforeInv") + QString::number(stockCountId);
}

QString BackupPrefixAfterStockCount(const QDateTime &at)
{
    return QStringLiteral("AfterInv") + at.toString(QStringLiteral("-yyyy-MM-dd-HH-mm"));
}

void DBBackupTextNotify(IBackupView &View, const QString &Text)
{
    View.ShowStatus(Text);
    View.StepProgress();
    View.Refresh();
}

void BackupDatabase(const QString &Prefix, const ConnectionParams &Connection, IBackupView &View)
{
    RunningBackup guard;
    const BackupRoute route = BackupRouteOf(Connection.dbName);
    fb::BackupOptions options;
    options.server = route.server;
    options.database = route.database;
    options.backupFile = BackupFileName(route.database, Prefix, ui::clock().today());
    options.user = Connection.user;
    options.password = Connection.password;
    options.ignoreLimbo = true;
    options.nonTransportable = true;
    options.verbose = true;

    View.SetProgress(0, BackupProgressMaximum);
    View.Refresh();
    try {
        fb::BackupManager(fb::Client::load(Connection.clientLibrary))
            .backup(options, [&View](const QString &line) { DBBackupTextNotify(View, line); });
    } catch (...) {
        View.SetProgress(0, BackupProgressMaximum);
        throw;
    }
    View.SetProgress(0, BackupProgressMaximum);
    View.ShowStatus(BackupDoneText);
}
