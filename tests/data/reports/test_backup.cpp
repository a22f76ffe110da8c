/*
 * Tests backing up a Firebird database: how a connection string splits into server and file, how
 * each caller's backup file is named, and how BackupDatabase reports progress through an
 * IBackupView and raises fb::Error when it fails. Each copy it makes is restored with gbak to
 * prove it can be used. The clock is faked at 14 May 18:05, so most expected names end in "_14".
 * Further tests kill a backup mid-way in a child process, fill a tiny tmpfs, and check that the
 * copy is readable by its owner only, that engine lines are turned into Russian texts, that a
 * server route works, and that the progress widget stops at its maximum.
 */
#include "data/reports/BackupDatabase.h"
#include "data/reports/BackupTexts.h"
#include "data/ui/WidgetBackupView.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Clock.h"
#include "tests/support/dbtest/LoopbackServer.h"
#include "tests/support/dbtest/TestDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records what the main window would show.
class RecordingView : public IBackupView
{
public:
    // The -1 defaults show whether setProgress was ever called.
    int position = -1, maximum = -1, steps = 0, refreshes = 0;
    QStringList statuses;
    // Called from refresh(), which BackupDatabase invokes while it runs. Tests use it to act in
    // the middle of a backup.
    std::function<void()> onRefresh;
    void setProgress(int p, int m) override { position = p, maximum = m; }
    void stepProgress() override { ++steps; }
    void showStatus(const QString &t) override { statuses << t; }
    void refresh() override
    {
        ++refreshes;
        if (onRefresh)
            onRefresh();
    }
};

// Connection parameters for dbName with the SYSDBA user and the given password. The remaining
// values are the same in every test.
ConnectionParams connectionTo(const QString &dbName, const QString &password = {})
{
    return {dbName, QStringLiteral("SYSDBA"), password, QStringLiteral("WIN1251"), QStringLiteral("gds32.dll")};
}

// Restores with gbak -c; empty when it worked, else its output.
QString restore(const QStringList &args)
{
    QProcess gbak;
    // Merging the channels makes the returned failure text include what gbak wrote to stderr.
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(QStringLiteral("gbak"), QStringList{QStringLiteral("-c")} + args);
    if (!gbak.waitForFinished(25000))
        return QStringLiteral("gbak did not finish");
    // The exit code decides success. The output is only read back to explain a failure.
    return gbak.exitCode() == 0 ? QString() : QString::fromLocal8Bit(gbak.readAll());
}

// Day 14 gives the "_14" suffix, and 18:05 gives "backup1805" and "AfterInv-2026-05-14-18-05".
const QDateTime kMay14(QDate(2026, 5, 14), QTime(18, 5));

// A digest of the file's bytes (empty when it cannot be read).
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty result, so callers assert a non-empty digest before
    // comparing two.
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex() : QByteArray();
}

// The number of rows of T in a restored copy of `backupFile`, or -1.
int rowsRestored(const QString &backupFile, const QString &folder)
{
    const QString target = folder + QStringLiteral("/restored-rows.fdb");
    // Removed first so that a leftover from an earlier call does not stop gbak -c, which creates a
    // new file.
    QFile::remove(target);
    if (!restore({backupFile, target, QStringLiteral("-user"), QStringLiteral("SYSDBA")}).isEmpty())
        return -1;
    fb::Attachment db(dbtest::client());
    fb::ConnectOptions options;
    options.database = target;
    db.connect(options);
    fb::Transaction tr(db);
    fb::Statement count(db, tr, QStringLiteral("select count(*) from T"));
    // The statement is closed, the transaction committed and the attachment dropped before the
    // restored file is removed.
    const int rows = count.executeScalar().toInt();
    count.close();
    tr.commit();
    db.disconnect();
    QFile::remove(target);
    return rows;
}

} // namespace

// Per the table, a text before ':' names a server only when it is more than one character long, so
// drive letters stay local. A path starting with '/' stays local even with a ':' inside, and
// "server1/3051" keeps the port as part of the server.
TEST(BackupRoute, FollowsTheConnectionsOwnRoute)
{
    const struct
    {
        const char *dbName, *server, *database;
    } cases[] = {
        {"/var/lib/kviron/base.fdb", "", "/var/lib/kviron/base.fdb"},
        {"base.fdb", "", "base.fdb"},
        {"localhost:/var/db/base.fdb", "localhost", "/var/db/base.fdb"},
        {"LOCALHOST:C:\\Base\\base.fdb", "LOCALHOST", "C:\\Base\\base.fdb"},
        {"server1:C:\\Base\\base.fdb", "server1", "C:\\Base\\base.fdb"},
        {"server1:/srv/base.fdb", "server1", "/srv/base.fdb"},
        {"server1/3051:/srv/base.fdb", "server1/3051", "/srv/base.fdb"},
        {"C:\\Base\\base.fdb", "", "C:\\Base\\base.fdb"},
        {"/mnt/a:b/base.fdb", "", "/mnt/a:b/base.fdb"},
    };
    for (const auto &c : cases) {
        const BackupRoute r = backup::routeOf(QString::fromUtf8(c.dbName));
        EXPECT_EQ(r.server, QString::fromUtf8(c.server)) << c.dbName;
        EXPECT_EQ(r.database, QString::fromUtf8(c.database)) << c.dbName;
    }
}

// The name is the database's folder, with its own separator, plus prefix, "_", the two-digit day
// and ".fbk". A bare database name gives a bare file name, e.g. prefixSettingsButton(9:30) on 5
// June gives backup0930_05.fbk.
TEST(BackupFile, NamesOfEachCaller)
{
    const struct
    {
        QString prefix;
        const char *database, *expected;
        QDate day;
    } cases[] = {
        {backup::prefixAfterZReport(), "/db/base.fdb", "/db/kvirondesk_14.fbk", kMay14.date()},
        {backup::prefixSettingsButton(QTime(14, 30)), "/db/base.fdb", "/db/backup1430_14.fbk", kMay14.date()},
        {backup::prefixBeforeStockCount(12), "/db/base.fdb", "/db/BeforeInv12_14.fbk", kMay14.date()},
        {backup::prefixAfterStockCount(kMay14), "/db/base.fdb", "/db/AfterInv-2026-05-14-18-05_14.fbk", kMay14.date()},
        {backup::prefixSettingsButton(QTime(9, 30)), "C:\\Base\\base.fdb", "C:\\Base\\backup0930_05.fbk", QDate(2026, 6, 5)},
        {backup::prefixAfterZReport(), "base.fdb", "kvirondesk_01.fbk", QDate(2026, 7, 1)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(backup::fileName(QString::fromUtf8(c.database), c.prefix, c.day), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(BackupDatabase, LocalDatabaseBacksUpBesideItsFileAndRestores)
{
    sys::ScopedFake<ui::ClockSlot, ui::FakeClock> clock(kMay14);
    dbtest::TestDatabase db;
    db.execute(QStringLiteral("create table T (ID integer)"));
    RecordingView view;
    int nestedFailures = 0;
    QString nestedError;
    // At the first step, a second backup of the same database is started while the first is still
    // running. It must raise fb::Error whose message contains "уже", and write no file.
    view.onRefresh = [&] {
        if (view.steps != 1)
            return;
        try {
            RecordingView other;
            // The constructor runs the whole backup, so this temporary object is the backup call.
            BackupDatabase(QStringLiteral("second"), connectionTo(db.path()), other);
        } catch (const fb::Error &e) {
            ++nestedFailures;
            nestedError = e.message();
        }
    };
    BackupDatabase(backup::prefixAfterZReport(), connectionTo(db.path()), view);
    const QString file = db.folder() + QStringLiteral("/kvirondesk_14.fbk");
    ASSERT_TRUE(QFileInfo::exists(file));
    // The range is 30, and the position is back at 0 when the backup ends. Every step has a
    // status, and one more status is the single final done text.
    EXPECT_EQ(view.maximum, 30);
    EXPECT_EQ(view.position, 0);
    EXPECT_GT(view.steps, 5);
    EXPECT_EQ(view.statuses.size(), view.steps + 1);
    EXPECT_EQ(view.statuses.last(), BackupDoneText);
    EXPECT_EQ(view.statuses.count(BackupDoneText), 1);
    // A second backup cannot start while one runs.
    EXPECT_EQ(nestedFailures, 1);
    EXPECT_TRUE(nestedError.contains(QStringLiteral("уже")));
    EXPECT_FALSE(QFileInfo::exists(db.folder() + QStringLiteral("/second_14.fbk")));

    EXPECT_EQ(restore({file, db.folder() + QStringLiteral("/restored.fdb"), QStringLiteral("-user"), QStringLiteral("SYSDBA")}), QString());
}

// The copy holds the whole ledger: only its owner may read it, also when a
// readable file of the same name (a month ago) is overwritten.
TEST(BackupDatabase, BackupFileIsReadableByItsOwnerOnly)
{
    sys::ScopedFake<ui::ClockSlot, ui::FakeClock> clock(kMay14);
    dbtest::TestDatabase db;
    // Named as the settings button would name a backup at 18:05 on the 14th, and given mode 0644,
    // so the second pass overwrites a file others can read.
    const QString earlier = db.folder() + QStringLiteral("/backup1805_14.fbk");
    QFile old(earlier);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("a month old");
    old.close();
    ASSERT_TRUE(QFile::setPermissions(earlier, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // Under umask 022 a new file would get 0644, so the 0600 checked below must come from
    // BackupDatabase itself.
    const mode_t previous = ::umask(022);
    for (const QString &prefix : {backup::prefixAfterZReport(), backup::prefixSettingsButton(QTime(18, 5))}) {
        RecordingView view;
        BackupDatabase(prefix, connectionTo(db.path()), view);
        const QString file = db.folder() + '/' + prefix + QStringLiteral("_14.fbk");
        struct stat st
        {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << prefix.toStdString();
        // Only the permission bits are compared.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << prefix.toStdString();
        EXPECT_GT(QFileInfo(file).size(), 0) << prefix.toStdString();
    }
    ::umask(previous);
    // This restore only works if the old bytes were replaced by a real backup.
    EXPECT_EQ(restore({earlier, db.folder() + QStringLiteral("/restored.fdb"), QStringLiteral("-user"), QStringLiteral("SYSDBA")}), QString());
}

TEST(BackupDatabase, FailureKeepsTheLastLineAndRaises)
{
    QTemporaryDir dir;
    RecordingView view;
    // The database file does not exist in the empty temporary folder, so the backup fails at once.
    EXPECT_THROW(BackupDatabase(QStringLiteral("backup0930"), connectionTo(dir.filePath(QStringLiteral("нет.fdb"))), view), fb::Error);
    EXPECT_EQ(view.position, 0);
    EXPECT_FALSE(view.statuses.contains(BackupDoneText));
    // No file may be left under the name this prefix and today's day would give.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("backup0930_") + ui::clock().today().toString("dd") + ".fbk")));
    // Nothing runs any more: the next backup may start.
    dbtest::TestDatabase db;
    // Succeeding here shows the failure released whatever refuses a second backup while one runs.
    EXPECT_NO_THROW(BackupDatabase(QStringLiteral("next"), connectionTo(db.path()), view));
}

// The backup below, run in a child process that kills itself with SIGKILL once
// the engine has written 20000 rows of table T, mid-backup.
TEST(BackupChild, KilledMidBackup)
{
    const QString path = qEnvironmentVariable("KV_BACKUP_CHILD_DB");
    // Runs only as the child started by the kill test, which sets this variable. A normal run
    // skips it.
    if (path.isEmpty())
        GTEST_SKIP() << "run by BackupDatabase.KilledMidBackupKeepsThePreviousCopy";
    sys::ScopedFake<ui::ClockSlot, ui::FakeClock> clock(kMay14);
    RecordingView view;
    view.onRefresh = [&view] {
        // The status is the translated form of gbak's "20000 records written" line, as checked in
        // BackupTexts.
        if (!view.statuses.isEmpty() && view.statuses.last().contains(QStringLiteral("записано строк: 20000")))
            ::kill(::getpid(), SIGKILL);
    };
    BackupDatabase(backup::prefixAfterZReport(), connectionTo(path), view);
    // Reached only if the backup finished without the kill happening.
    ADD_FAILURE() << "the backup wrote no records";
}

// A backup killed mid-way, or one that fails, leaves the previous copy as it
// was; the next backup replaces it whole.
TEST(BackupDatabase, KilledOrFailedBackupKeepsThePreviousCopy)
{
    sys::ScopedFake<ui::ClockSlot, ui::FakeClock> clock(kMay14);
    dbtest::TestDatabase db;
    // Three rows: the only ones the first, complete copy holds.
    db.execute({QStringLiteral("create table T (ID integer, NAME varchar(200))"), QStringLiteral("insert into T select first 3 1, 'один' from rdb$types")});
    const QString file = db.folder() + QStringLiteral("/kvirondesk_14.fbk");
    // The companion file that the test expects to exist after the kill and to be gone after each
    // later backup.
    const QString aside = backup::asideFileName(file);
    RecordingView first;
    BackupDatabase(backup::prefixAfterZReport(), connectionTo(db.path()), first);
    const QByteArray good = contentsOf(file);
    ASSERT_FALSE(good.isEmpty());
    // Megabytes more: the engine has written some of them when it is killed.
    db.execute(QStringLiteral("insert into T select first 30000 2, lpad('', 200, 'x') from rdb$fields a, rdb$fields b"));

    // The child is killed wherever it is, possibly holding the mutex of the
    // database's lock table; with no attachment here the table is made anew by the
    // next attachment, instead of waiting on that mutex for ever.
    db.attachment().disconnect();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_BACKUP_CHILD_DB"), db.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same test binary, filtered to BackupChild.KilledMidBackup. CrashExit then
    // proves the SIGKILL happened.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BackupChild.KilledMidBackup")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(contentsOf(file), good);
    EXPECT_TRUE(QFileInfo::exists(aside)); // what the engine had begun
    // The copy still restores to the first backup's three rows, not a partial version of the new
    // data.
    EXPECT_EQ(rowsRestored(file, db.folder()), 3);

    // A backup that fails (the database is not there) changes nothing either.
    RecordingView failed;
    // The missing database sits in the same folder, so this backup targets the same
    // kvirondesk_14.fbk file. Per the checks below, it clears the leftover companion file and
    // leaves the copy untouched.
    EXPECT_THROW(BackupDatabase(backup::prefixAfterZReport(), connectionTo(db.folder() + QStringLiteral("/нет.fdb")), failed), fb::Error);
    EXPECT_EQ(contentsOf(file), good);
    EXPECT_FALSE(QFileInfo::exists(aside));

    // The next backup starts over the killed one's leftovers and replaces the copy.
    RecordingView next;
    BackupDatabase(backup::prefixAfterZReport(), connectionTo(db.path()), next);
    EXPECT_EQ(next.statuses.last(), BackupDoneText);
    EXPECT_FALSE(QFileInfo::exists(aside));
    // More than three rows means the copy now holds the inserted data.
    EXPECT_GT(rowsRestored(file, db.folder()), 3);
    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A small filesystem of its own, mounted for the test's scope.
class SmallFilesystem
{
public:
    // Mounting tmpfs needs the privilege to mount. When mounting fails, strerror's text is kept
    // for the skip message.
    explicit SmallFilesystem(qint64 bytes)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
        if (!mounted_)
            why_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallFilesystem()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    // A copy would unmount the same folder twice.
    SmallFilesystem(const SmallFilesystem &) = delete;
    SmallFilesystem &operator=(const SmallFilesystem &) = delete;
    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

// The disk fills up during the backup: the refusal says in Russian what was
// not made, names the file and the reason; the status shows no engine line and
// nothing is left half written.
TEST(BackupDatabase, AFullDiskIsRefusedInRussianWithTheFile)
{
    sys::ScopedFake<ui::ClockSlot, ui::FakeClock> clock(kMay14);
    dbtest::TestDatabase source;
    source.execute({QStringLiteral("create table T (ID integer, NAME varchar(200))"),
                    QStringLiteral("insert into T select first 20000 1, lpad('', 200, 'x') from rdb$fields a, rdb$fields b")});
    // Dropped so the file is copied with no attachment open.
    source.attachment().disconnect();
    const qint64 size = QFileInfo(source.path()).size();
    // Leaves about 256 KiB beyond the database copy, which is less than a backup of its 20000 wide
    // rows needs.
    SmallFilesystem disk(size + 256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a filesystem cannot be mounted here: " << disk.why().toStdString();
    const QString database = disk.path() + QStringLiteral("/base.fdb");
    ASSERT_TRUE(QFile::copy(source.path(), database));
    RecordingView view;
    QString message;
    try {
        BackupDatabase(backup::prefixAfterZReport(), connectionTo(database), view);
    } catch (const fb::Error &e) {
        message = e.message();
    }
    const QString file = disk.path() + QStringLiteral("/kvirondesk_14.fbk");
    // The exact Russian refusal, naming the file and the reason. It is also the last status shown.
    EXPECT_EQ(message, QStringLiteral("Резервная копия не создана в файле %1: на диске не осталось места.").arg(file));
    ASSERT_FALSE(view.statuses.isEmpty());
    EXPECT_EQ(view.statuses.last(), message);
    for (const QString &status : view.statuses)
        EXPECT_FALSE(status.contains(QLatin1String("gbak"))) << status.toStdString();
    EXPECT_EQ(view.position, 0);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(backup::asideFileName(file)));
}

// progressText names the table being written and the count of rows written, and turns any other
// engine line into one generic text. failureText puts a Russian reason into a fixed sentence,
// quoting unknown engine text after a generic prefix.
TEST(BackupTexts, EngineLinesAndFailuresInRussian)
{
    const struct
    {
        const char *line, *shown;
    } lines[] = {
        {"gbak:writing data for table TBL_CHECK", "Резервная копия: таблица TBL_CHECK"},
        {"gbak:   20000 records written", "Резервная копия: записано строк: 20000"},
        {"gbak:readied database /db/base.fdb for backup", "Создание резервной копии…"},
        {"gbak:writing domains", "Создание резервной копии…"},
    };
    for (const auto &c : lines)
        EXPECT_EQ(backup::progressText(QString::fromUtf8(c.line)), QString::fromUtf8(c.shown)) << c.line;
    const struct
    {
        const char *engine, *shown;
    } failures[] = {
        {"free disk space exhausted\n-Exiting before completion due to errors", "на диске не осталось места"},
        {"Your user name and password are not defined. Ask your database administrator to set up a Firebird login.",
         "неверное имя пользователя или пароль базы данных"},
        {"something new", "сервер базы данных сообщил: something new"},
    };
    for (const auto &c : failures)
        EXPECT_EQ(backup::failureText(QStringLiteral("/db/x_14.fbk"), QString::fromUtf8(c.engine)),
                  QStringLiteral("Резервная копия не создана в файле /db/x_14.fbk: %1.").arg(QString::fromUtf8(c.shown)))
            << c.engine;
}

TEST(BackupDatabase, LocalhostRouteBacksUpOnTheServer)
{
    const auto server = dbtest::LoopbackServer::probe();
    // Skips the test when no loopback server can be reached.
    DBTEST_REQUIRE_SERVER(server);
    sys::ScopedFake<ui::ClockSlot, ui::FakeClock> clock(kMay14);
    dbtest::ServerDatabase db(server);
    RecordingView view;
    BackupDatabase(backup::prefixBeforeStockCount(12), connectionTo(db.serverName(), server.password), view);
    // The server writes the file beside the database's local path, because the connection goes
    // through the server.
    const QString file = QFileInfo(db.localPath()).path() + QStringLiteral("/BeforeInv12_14.fbk");
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(view.statuses.last(), BackupDoneText);
    // The restore also goes through the server's service manager, with the server's password.
    EXPECT_EQ(restore({QStringLiteral("-se"), server.host() + QStringLiteral(":service_mgr"), file,
                       QFileInfo(db.localPath()).path() + QStringLiteral("/restored.fdb"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                       QStringLiteral("-password"), server.password}),
              QString());

    RecordingView bad;
    // A wrong password must raise fb::Error and must not report completion.
    EXPECT_THROW(BackupDatabase(QStringLiteral("x"), connectionTo(db.serverName(), QStringLiteral("wrong")), bad), fb::Error);
    EXPECT_FALSE(bad.statuses.contains(BackupDoneText));
}

TEST(BackupView, WidgetViewStaysFullPastTheMaximum)
{
    QProgressBar bar;
    QString status;
    WidgetBackupView view(nullptr, &bar, [&](const QString &t) { status = t; });
    view.setProgress(0, 30);
    // Forty lines against a maximum of 30: the bar stays full at 30, and the status shows the last
    // line.
    for (int i = 0; i < 40; ++i)
        DBBackupTextNotify(view, QStringLiteral("строка %1").arg(i));
    EXPECT_EQ(bar.value(), 30);
    EXPECT_EQ(status, QStringLiteral("строка 39"));
}
