#include "data/reports/BackupDatabase.h"

#include "platform/db/BackupManager.h"
#include "platform/db/Client.h"
#include "platform/ui/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

// A local backup file readable by its owner only. The engine keeps the mode
// of a file that exists, so the file is made (or narrowed) before the engine
// writes into it, and narrowed again afterwards; a file made here for a
// backup that failed is removed.
class OwnerOnlyBackupFile
{
public:
    explicit OwnerOnlyBackupFile(const QString &path) : path_(QFile::encodeName(path))
    {
        const int fd = ::open(path_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        made_ = fd >= 0;
        if (made_)
            ::close(fd);
        else
            ::chmod(path_.constData(), 0600);
    }
    ~OwnerOnlyBackupFile()
    {
        if (!done_ && made_)
            ::unlink(path_.constData());
    }
    void done()
    {
        ::chmod(path_.constData(), 0600);
        done_ = true;
    }
    OwnerOnlyBackupFile(const OwnerOnlyBackupFile &) = delete;
    OwnerOnlyBackupFile &operator=(const OwnerOnlyBackupFile &) = delete;

private:
    QByteArray path_;
    bool made_ = false;
    bool done_ = false;
};

}

BackupRoute backup::routeOf(const QString &dbName)
{
    static const QRegularExpression hostPart(QStringLiteral("^([^:/\\\\]{2,}(?:/\\d+)?):(.+)$"));
    const auto m = hostPart.match(dbName.trimmed());
    if (m.hasMatch())
        return {m.captured(1), m.captured(2)};
    return {QString(), dbName.trimmed()};
}

QString backup::fileName(const QString &database, const QString &Prefix, const QDate &day)
{
    const qsizetype slash = std::max(database.lastIndexOf(QLatin1Char('/')), database.lastIndexOf(QLatin1Char('\\')));
    return database.left(slash + 1) + Prefix + QLatin1Char('_') + day.toString(QStringLiteral("dd")) + QStringLiteral(".fbk");
}

QString backup::prefixAfterZReport()
{
    return QStringLiteral("kvirondesk");
}

QString backup::prefixSettingsButton(const QTime &time)
{
    return QStringLiteral("backup") + time.toString(QStringLiteral("HHmm"));
}

QString backup::prefixBeforeStockCount(int stockCountId)
{
    return QStringLiteral("BeforeInv") + QString::number(stockCountId);
}

QString backup::prefixAfterStockCount(const QDateTime &at)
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
    const BackupRoute route = backup::routeOf(Connection.dbName);
    fb::BackupOptions options;
    options.server = route.server;
    options.database = route.database;
    options.backupFile = backup::fileName(route.database, Prefix, ui::clock().today());
    options.user = Connection.user;
    options.password = Connection.password;
    options.ignoreLimbo = true;
    options.nonTransportable = true;
    options.verbose = true;

    View.SetProgress(0, BackupProgressMaximum);
    View.Refresh();
    // A server writes the file as its own user, on its own machine.
    std::optional<OwnerOnlyBackupFile> localFile;
    if (route.server.isEmpty())
        localFile.emplace(options.backupFile);
    try {
        fb::BackupManager(fb::Client::load(Connection.clientLibrary))
            .backup(options, [&View](const QString &line) { DBBackupTextNotify(View, line); });
    } catch (...) {
        View.SetProgress(0, BackupProgressMaximum);
        throw;
    }
    if (localFile)
        localFile->done();
    View.SetProgress(0, BackupProgressMaximum);
    View.ShowStatus(BackupDoneText);
}
