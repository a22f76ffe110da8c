/*
 * Tests BackupManager. fill creates a STOCK table with three rows, and a backup is then taken from
 * a local file or through the loopback server. restoreAndRead restores the backup with gbak and
 * reads the names back, joined by '|'. The callback receives the tool's progress lines, which the
 * tests count or search. A missing database or a wrong password must throw Error.
 */
#include "tests/support/dbtest/LoopbackServer.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/BackupManager.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace fb;

namespace {

void fill(Attachment &a)
{
    Transaction tr(a);
    Statement create(a, tr, "create table STOCK (ID integer, NAME varchar(40))", Statement::Parameters::None);
    create.execute();
    // The DDL is committed with commitRetaining so the same transaction can then insert into the
    // new table.
    tr.commitRetaining();
    Statement insert(a, tr, "insert into STOCK values (:ID, :NAME)");
    // IDs 1 to 3 get names Товар 1 to Товар 3, which restoreAndRead returns in ID order.
    for (int i = 1; i <= 3; ++i) {
        insert.setParam("ID", i);
        insert.setParam("NAME", QString("Товар %1").arg(i));
        insert.execute();
    }
    tr.commit();
}

// Restores with the command-line tool and reads the rows back through the layer.
QString restoreAndRead(const QString &backup, const QString &target)
{
    QProcess gbak;
    gbak.start("gbak", {"-c", "-user", "SYSDBA", backup, target});
    // On a timeout or a non-zero exit, the tool's output becomes the result, so the failing string
    // comparison shows it.
    if (!gbak.waitForFinished(60000) || gbak.exitCode() != 0)
        return "gbak failed: " + QString::fromLocal8Bit(gbak.readAllStandardError() + gbak.readAllStandardOutput());
    Attachment restored(dbtest::client());
    ConnectOptions options;
    options.database = target;
    restored.connect(options);
    Transaction tr(restored);
    // list() joins the names in the subquery's order, giving "Товар 1|Товар 2|Товар 3" for the
    // three rows.
    Statement st(restored, tr, "select list(NAME, '|') from (select NAME from STOCK order by ID)");
    return st.executeScalar().toString();
}

} // namespace

TEST(Backup, LocalFileRestoresWithGbak)
{
    dbtest::TestDatabase db;
    fill(db.attachment());
    BackupOptions options;
    options.database = db.path();
    options.backupFile = db.folder() + "/copy.fbk";
    QStringList lines;
    BackupManager(dbtest::client()).backup(options, [&](const QString &line) { lines << line; });
    // More than ten lines, one of them mentioning STOCK, show that the callback received the
    // tool's detailed log.
    EXPECT_GT(lines.size(), 10);
    EXPECT_TRUE(lines.join("\n").contains("STOCK")) << lines.join("\n").toStdString();
    EXPECT_TRUE(QFileInfo(options.backupFile).size() > 0);
    EXPECT_EQ(restoreAndRead(options.backupFile, db.folder() + "/restored.fdb"), "Товар 1|Товар 2|Товар 3");
}

TEST(Backup, MissingDatabaseIsAnError)
{
    QTemporaryDir dir;
    BackupOptions options;
    options.database = dir.filePath("none.fdb");
    options.backupFile = dir.filePath("none.fbk");
    // Here the backup is called without a callback.
    EXPECT_THROW(BackupManager(dbtest::client()).backup(options), Error);
}

TEST(Backup, ThroughTheLoopbackServer)
{
    const auto server = dbtest::LoopbackServer::probe();
    DBTEST_REQUIRE_SERVER(server);
    dbtest::ServerDatabase db(server);
    fill(db.attachment());
    BackupOptions options;
    // Through the server, the database and backup file are paths on the server side, given by
    // localPath.
    options.server = server.host();
    options.database = db.localPath();
    options.backupFile = db.localPath() + ".fbk";
    options.password = server.password;
    int lines = 0;
    BackupManager(dbtest::client()).backup(options, [&](const QString &) { ++lines; });
    EXPECT_GT(lines, 10);
    QTemporaryDir restoreDir;
    EXPECT_EQ(restoreAndRead(options.backupFile, restoreDir.filePath("restored.fdb")), "Товар 1|Товар 2|Товар 3");

    // The same options with a wrong password must fail.
    options.password = "wrong";
    EXPECT_THROW(BackupManager(dbtest::client()).backup(options), Error);
}
