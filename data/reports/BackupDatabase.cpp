/*
 * Runs one database backup at a time through the engine's backup service and reports progress to a
 * view. A process-wide flag, held by RunningBackup, refuses a second backup while one is running.
 * For a local database, the engine writes into an aside file created in advance for its owner
 * only, and BackupFileAside renames it over the target only after success. routeOf splits the
 * connection's database name into server and path, and fileName names the day's file beside the
 * database.
 */
#include "data/reports/BackupDatabase.h"
#include "data/reports/BackupTexts.h"

#include "platform/db/BackupManager.h"
#include "platform/db/Client.h"
#include "platform/db/Error.h"
#include "platform/ui/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool &backupRunning()
{
    // One flag for the whole process. refresh() processes pending messages, so a second backup can
    // be requested while the first is still running.
    static bool running = false;
    return running;
}

// Marks a backup as running for its scope.
class RunningBackup
{
public:
    RunningBackup()
    {
        // The check runs before the flag is set. A refused guard throws from its constructor, so
        // its destructor never runs and the first backup's flag stays set.
        if (backupRunning())
            throw fb::Error(QStringLiteral("Резервная копия уже создается. Дождитесь окончания."));
        backupRunning() = true;
    }
    ~RunningBackup() { backupRunning() = false; }
    RunningBackup(const RunningBackup &) = delete;
    RunningBackup &operator=(const RunningBackup &) = delete;
};

// A local backup written aside and renamed over the previous copy only when the
// engine is done: a failed or killed backup leaves the previous copy as it was.
// The copy is readable by its owner only: the engine keeps the mode of a file
// that exists, so the file is made before the engine writes into it.
class BackupFileAside
{
public:
    explicit BackupFileAside(const QString &path) : path_(QFile::encodeName(path)), aside_(QFile::encodeName(backup::asideFileName(path)))
    {
        ::unlink(aside_.constData()); // left by a backup that was killed
        // With O_EXCL after the unlink, the file is always newly created with mode 0600 and never
        // takes the mode of an older file.
        const int fd = ::open(aside_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw fb::Error(
                QStringLiteral("Не удалось создать файл резервной копии %1: %2").arg(QFile::decodeName(aside_), QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
    }
    ~BackupFileAside()
    {
        // Any exit before done() succeeds, including a throw from the engine, removes the partial
        // file.
        if (!done_)
            ::unlink(aside_.constData());
    }
    QString path() const { return QFile::decodeName(aside_); }
    void done()
    {
        // The data are flushed, and the mode is set to 0600 again, before the copy takes its final
        // name.
        syncPath(aside_, O_RDONLY);
        ::chmod(aside_.constData(), 0600);
        if (::rename(aside_.constData(), path_.constData()) != 0)
            throw fb::Error(
                QStringLiteral("Не удалось заменить файл резервной копии %1: %2").arg(QFile::decodeName(path_), QString::fromLocal8Bit(std::strerror(errno))));
        // From this point the destructor no longer unlinks the aside name.
        done_ = true;
        const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path_)).absolutePath());
        // Syncing the folder makes the rename itself durable.
        syncPath(folder, O_RDONLY | O_DIRECTORY);
    }
    BackupFileAside(const BackupFileAside &) = delete;
    BackupFileAside &operator=(const BackupFileAside &) = delete;

private:
    static void syncPath(const QByteArray &path, int flags)
    {
        const int fd = ::open(path.constData(), flags | O_CLOEXEC);
        // A path that fails to open is skipped without an error.
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }

    QByteArray path_;
    QByteArray aside_;
    bool done_ = false;
};

}

BackupRoute backup::routeOf(const QString &dbName)
{
    // The host part needs at least two characters free of ':', '/' and '\', optionally followed by
    // "/port". "C:\db.fdb" stays a local path, while "srv/3050:/data/db.fdb" gives server
    // "srv/3050" and path "/data/db.fdb".
    static const QRegularExpression hostPart(QStringLiteral("^([^:/\\\\]{2,}(?:/\\d+)?):(.+)$"));
    const auto m = hostPart.match(dbName.trimmed());
    if (m.hasMatch())
        return {m.captured(1), m.captured(2)};
    return {QString(), dbName.trimmed()};
}

QString backup::fileName(const QString &database, const QString &Prefix, const QDate &day)
{
    // The last '/' or '\' ends the folder. For example, "/data/shop.fdb" with prefix "backup1230"
    // on the 5th gives "/data/backup1230_05.fbk", so the same day next month writes to the same
    // name.
    const qsizetype slash = std::max(database.lastIndexOf(QLatin1Char('/')), database.lastIndexOf(QLatin1Char('\\')));
    return database.left(slash + 1) + Prefix + QLatin1Char('_') + day.toString(QStringLiteral("dd")) + QStringLiteral(".fbk");
}

QString backup::asideFileName(const QString &backupFile) { return backupFile + QStringLiteral(".part"); }

QString backup::prefixAfterZReport() { return QStringLiteral("kvirondesk"); }

QString backup::prefixSettingsButton(const QTime &time) { return QStringLiteral("backup") + time.toString(QStringLiteral("HHmm")); }

QString backup::prefixBeforeStockCount(int stockCountId) { return QStringLiteral("BeforeInv") + QString::number(stockCountId); }

QString backup::prefixAfterStockCount(const QDateTime &at) { return QStringLiteral("AfterInv") + at.toString(QStringLiteral("-yyyy-MM-dd-HH-mm")); }

void DBBackupTextNotify(IBackupView &View, const QString &Text)
{
    View.showStatus(Text);
    View.stepProgress();
    View.refresh();
}

void BackupDatabase(const QString &Prefix, const ConnectionParams &Connection, IBackupView &View)
{
    RunningBackup guard;
    const BackupRoute route = backup::routeOf(Connection.dbName);
    fb::BackupOptions options;
    options.server = route.server;
    options.database = route.database;
    const QString file = backup::fileName(route.database, Prefix, ui::clock().today());
    options.backupFile = file;
    options.user = Connection.user;
    options.password = Connection.password;
    options.ignoreLimbo = true;
    options.nonTransportable = true;
    options.verbose = true;

    View.setProgress(0, BackupProgressMaximum);
    View.refresh();
    // A server writes the file as its own user, on its own machine, where it
    // cannot be renamed from here.
    std::optional<BackupFileAside> localFile;
    if (route.server.isEmpty()) {
        localFile.emplace(options.backupFile);
        // The engine writes to the aside path, while `file` keeps the final name for the failure
        // text.
        options.backupFile = localFile->path();
    }
    try {
        // Each verbose line from the engine becomes one status text and one progress step.
        fb::BackupManager(fb::Client::load(Connection.clientLibrary)).backup(options, [&View](const QString &line) {
            DBBackupTextNotify(View, backup::progressText(line));
        });
    } catch (const fb::Error &error) {
        // The engine's error is reworded for the user and rethrown with its original codes, so
        // callers can still tell failures apart.
        const QString text = backup::failureText(file, error.message());
        View.setProgress(0, BackupProgressMaximum);
        View.showStatus(text);
        throw fb::Error(text, error.gdsCodes(), error.sqlCode(), error.sqlState());
    } catch (...) {
        // Any other exception resets the bar and passes on unchanged. While it unwinds, the aside
        // file is removed and the running flag is cleared.
        View.setProgress(0, BackupProgressMaximum);
        throw;
    }
    // The rename happens only after the engine has returned without an exception.
    if (localFile)
        localFile->done();
    View.setProgress(0, BackupProgressMaximum);
    View.showStatus(BackupDoneText);
}
