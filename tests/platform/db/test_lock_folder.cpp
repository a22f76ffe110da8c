/*
 * Tests that one local database file is only ever opened by processes that share one engine lock
 * folder. LockFolderGuard writes the holder's lock folder into a guard file kept for each database
 * file. A second acquire with the same folder joins. Any other folder throws an Error that names
 * both folders, and a guard that was released stops blocking. The EngineRoot test checks that the
 * lock folder is derived from the engine root, is exported as FIREBIRD_LOCK and ignores the
 * session's variables. The fixture tests start peer processes on the fixture's open database and
 * judge them by exit code, message and row count.
 */
#include "tests/common/FileTraps.h"
#include "tests/platform/db/PeerProcess.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/EngineRoot.h"
#include "platform/db/LockFolderGuard.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fb;

namespace {

TEST(LockFolderGuard, NewcomerJoinsOnlyTheHoldersFolder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    struct Case
    {
        const char *holders;
        const char *newcomer;
        bool joins;
    };
    // The comparison is on the whole path. Only an exact match joins, while another parent folder,
    // an extra suffix ("lock2") and a shorter prefix ("loc") are all refused, so a prefix never
    // matches.
    const Case cases[] = {
        {"/home/a/lock", "/home/a/lock", true},
        {"/home/a/lock", "/home/b/lock", false},
        {"/home/a/lock", "/home/a/lock2", false},
        {"/home/a/lock", "/home/a/loc", false},
    };
    for (const Case &c : cases) {
        const LockFolderGuard holder = LockFolderGuard::acquire(file, c.holders);
        ASSERT_TRUE(holder.held());
        // Getting past the acquire means it did not throw, which is expected only when joins is
        // true. A throw lands in the catch, which expects joins to be false.
        try {
            const LockFolderGuard newcomer = LockFolderGuard::acquire(file, c.newcomer);
            EXPECT_TRUE(c.joins) << c.newcomer;
            EXPECT_TRUE(newcomer.held());
        } catch (const Error &e) {
            EXPECT_FALSE(c.joins) << c.newcomer;
            // The message must show both clashing folders and the fixed phrase about going through
            // the Firebird server, so the user sees what clashes and the other way in.
            EXPECT_TRUE(e.message().contains(c.holders)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.newcomer)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(u"через сервер Firebird")) << e.message().toStdString();
        }
    }
}

TEST(LockFolderGuard, FolderOfHoldersThatAreGoneDoesNotBlock)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    LockFolderGuard first = LockFolderGuard::acquire(file, "/a/lock");
    // Once released, the first guard no longer counts, so a holder with a different folder may
    // take the file.
    first.release();
    LockFolderGuard second = LockFolderGuard::acquire(file, "/b/lock");
    EXPECT_TRUE(second.held());
    QFile guard(LockFolderGuard::guardFilePath(file));
    ASSERT_TRUE(guard.open(QIODevice::ReadOnly));
    // The guard file holds the current holder's folder and a newline; after the takeover only
    // "/b/lock" is in it.
    EXPECT_EQ(guard.readAll(), "/b/lock\n");
    // Now "/a/lock" is the newcomer and is refused: the guard follows whoever holds the file now,
    // not whoever came first.
    EXPECT_THROW(LockFolderGuard::acquire(file, "/a/lock"), Error);
}

TEST(LockFolderGuard, OnlyLocalFilesAreGuarded)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    // A "localhost:" name goes through a server, so no guard is taken even though the path part is
    // a local file.
    EXPECT_FALSE(LockFolderGuard::forDatabase("localhost:" + file, "/a/lock", true).held());
    EXPECT_FALSE(LockFolderGuard::forDatabase(file, "/a/lock", false).held()); // no file yet
    // The same path is guarded once the third argument is true, although the database file itself
    // was never created.
    EXPECT_TRUE(LockFolderGuard::forDatabase(file, "/a/lock", true).held());
    // Guards are kept per database file: guarding base.fdb creates no guard file for a sibling.
    EXPECT_FALSE(QFile::exists(LockFolderGuard::guardFilePath(dir.filePath("other.fdb"))));
}

TEST(EngineRoot, LockFolderDoesNotDependOnTheSession)
{
    dbtest::client();
    EXPECT_EQ(EngineRoot::lockFolder(), EngineRoot::location() + "/lock");
    // The engine reads its lock folder from FIREBIRD_LOCK, so the environment must name exactly
    // the folder EngineRoot reports.
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD_LOCK"), EngineRoot::lockFolder());
    // The three session variables are saved before being pointed elsewhere and put back right
    // after, so later tests see the real environment.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"), temp = qgetenv("TMPDIR"), home = qgetenv("HOME");
    qputenv("XDG_RUNTIME_DIR", "/run/user/elsewhere");
    qputenv("TMPDIR", "/var/tmp/elsewhere");
    qputenv("HOME", "/home/elsewhere");
    const QString other = EngineRoot::location();
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("TMPDIR", temp);
    qputenv("HOME", home);
    // location() asked under the changed variables equals the one asked after restoring them, so
    // none of the three feeds the root.
    EXPECT_EQ(other, EngineRoot::location());
    EXPECT_FALSE(other.contains("elsewhere"));
}

// Two processes on one local file, as KvironDesk and KvironSync are.
class OneEnginePerFile : public ::testing::Test
{
protected:
    // Each test gets a fresh database with an empty table T that the fixture keeps attached; the
    // row count shows how many peers committed.
    void SetUp() override { db.execute("create table T (ID integer)"); }
    // Counts in a transaction of its own, started after the peers ended, so it sees the rows they
    // committed.
    int count()
    {
        Transaction tr(db.attachment());
        Statement st(db.attachment(), tr, "select count(*) from T");
        return st.executeScalar().toInt();
    }
    dbtest::TestDatabase db;
    // An empty folder used as a second engine root, whose lock folder differs from this process's.
    QTemporaryDir otherRoot;
};

TEST_F(OneEnginePerFile, ProcessOfAnotherSessionSharesTheLockFolder)
{
    QTemporaryDir runtime;
    // The peer's environment starts from the real one. XDG_RUNTIME_DIR is then dropped and TMPDIR
    // points at a fresh folder, so a lock folder following either variable would show up as a
    // different line.
    QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
    session.remove("XDG_RUNTIME_DIR"); // KvironSync started from a plain service
    session.insert("TMPDIR", runtime.path());
    // The peer prints its lock folder as its first line and inserts a row with the given id, here
    // 1 and later 2.
    PeerProcess withoutRuntime({"--print-lock-folder", db.path(), "1"}, session);
    ASSERT_TRUE(withoutRuntime.finish());
    EXPECT_TRUE(withoutRuntime.succeeded()) << withoutRuntime.errorText().toStdString();
    session.insert("XDG_RUNTIME_DIR", runtime.path());
    PeerProcess withRuntime({"--print-lock-folder", db.path(), "2"}, session);
    ASSERT_TRUE(withRuntime.finish());
    EXPECT_TRUE(withRuntime.succeeded()) << withRuntime.errorText().toStdString();
    // With and without the runtime variable the peer must report this process's lock folder. Both
    // rows landing (count 2) shows each peer shared the file with the fixture's open attachment.
    EXPECT_EQ(withoutRuntime.lines().value(0), EngineRoot::lockFolder());
    EXPECT_EQ(withRuntime.lines().value(0), EngineRoot::lockFolder());
    EXPECT_EQ(count(), 2);
}

// The engine loads what its root holds: a root that is a link, or (where the test
// may make one) another account's folder, is refused by name and left as it is.
TEST_F(OneEnginePerFile, RootThatIsALinkOrAnotherAccountsIsRefused)
{
    QTemporaryDir dir;
    // "elsewhere" is the link's target, and "foreign" is the folder that may be handed to another
    // account.
    ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere") && QDir(dir.path()).mkdir("foreign"));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), dir.filePath("linked")));
    QStringList roots{dir.filePath("linked")};
    // Handing a folder to another account is not always possible, and then only the link is tried.
    if (testenv::giveToAnotherAccount(dir.filePath("foreign")))
        roots << dir.filePath("foreign");
    for (const QString &root : roots) {
        PeerProcess refused({"--engine-root", root, db.path(), "1"});
        ASSERT_TRUE(refused.finish());
        EXPECT_EQ(refused.process.exitCode(), 1);
        const QString message = refused.errorText();
        EXPECT_TRUE(message.contains(root)) << message.toStdString();
        // The refused root stays empty, and so does the link's target below: the engine put
        // nothing there.
        EXPECT_TRUE(QDir(root).isEmpty()) << root.toStdString();
    }
    EXPECT_TRUE(QDir(dir.filePath("elsewhere")).isEmpty());
    // No refused peer inserted a row.
    EXPECT_EQ(count(), 0);
}

TEST_F(OneEnginePerFile, ProcessWithAnotherLockFolderIsRefusedWhileTheFileIsOpen)
{
    // The peer's root is otherRoot, so its lock folder differs while the fixture still holds the
    // file.
    PeerProcess refused({"--engine-root", otherRoot.path(), db.path(), "1"});
    ASSERT_TRUE(refused.finish());
    EXPECT_EQ(refused.process.exitCode(), 1);
    const QString message = refused.errorText();
    // The message must name the clash with another lock folder and show this process's lock
    // folder.
    EXPECT_TRUE(message.contains(QString::fromUtf8("другой папкой блокировок"))) << message.toStdString();
    EXPECT_TRUE(message.contains(EngineRoot::lockFolder())) << message.toStdString();
    EXPECT_EQ(count(), 0);

    // Once nobody holds the file, the other folder may take it; we are refused meanwhile.
    db.attachment().disconnect();
    PeerProcess holder({"--engine-root", otherRoot.path(), "--hold", db.path()});
    ASSERT_TRUE(holder.waitUntilReady()) << holder.errorText().toStdString();
    // Now this process is the newcomer with a foreign folder: its own connect throws and leaves
    // the attachment disconnected.
    EXPECT_THROW(db.attachment().connect(db.options()), Error);
    EXPECT_FALSE(db.attachment().isConnected());
    holder.process.terminate();
    ASSERT_TRUE(holder.finish(10000));
    db.attachment().connect(db.options());
    // Once the holder ended, the reconnect works; the holding peer was given no row id, so T is
    // still empty.
    EXPECT_EQ(count(), 0);
}

} // namespace
