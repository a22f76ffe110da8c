/*
 * Tests client library loading, the prepared engine root, and Attachment connect, reconnect,
 * create and failure paths against a temporary database from dbtest. Statements are built on an
 * Attachment and a Transaction and outlive a disconnect, running again once the connection
 * returns. Failures surface as fb::Error, and the attachment is left disconnected.
 */
#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/EngineRoot.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace fb;

TEST(Client, DllNameMeansTheLinuxClientLibrary)
{
    // Both Windows client names, whatever their case, and the empty name map to the one Linux
    // client; a path passes through unchanged.
    EXPECT_EQ(Client::libraryFileName("gds32.dll"), "libfbclient.so.2");
    EXPECT_EQ(Client::libraryFileName("FBCLIENT.DLL"), "libfbclient.so.2");
    EXPECT_EQ(Client::libraryFileName(""), "libfbclient.so.2");
    EXPECT_EQ(Client::libraryFileName("/opt/fb/lib/libfbclient.so"), "/opt/fb/lib/libfbclient.so");
    // Loading under the Windows name and under the mapped name gives the same Client object.
    EXPECT_EQ(&Client::load("gds32.dll"), &Client::load("libfbclient.so.2"));
}

TEST(Client, MissingLibraryIsAnError) { EXPECT_THROW(Client::load("libno-such-client.so"), Error); }

TEST(EngineRoot, IsPreparedBeforeTheClientLoads)
{
    // Getting the test client first makes sure the root is prepared before FIREBIRD is read.
    dbtest::client();
    const QString root = qEnvironmentVariable("FIREBIRD");
    EXPECT_EQ(root, EngineRoot::location());
    QFile conf(root + "/firebird.conf");
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(conf.readAll().contains("ServerMode = SuperClassic"));
    const QFileInfo intl(root + "/intl/libfbintl.so");
    EXPECT_TRUE(intl.exists());
    // The intl library and its config are expected as real files, while the plugins folder is a
    // link.
    EXPECT_FALSE(intl.isSymLink());
    EXPECT_FALSE(QFileInfo(root + "/intl/fbintl.conf").isSymLink());
    EXPECT_TRUE(QFileInfo(root + "/plugins").isSymLink());
    EXPECT_FALSE(qEnvironmentVariable("FIREBIRD_LOCK").isEmpty());
    // A second preparation (another process starting) leaves it as it is.
    EXPECT_EQ(EngineRoot::prepare(), root);
}

TEST(Attachment, ReconnectsAndStatementsPrepareAgain)
{
    dbtest::TestDatabase db;
    Attachment &a = db.attachment();
    Transaction tr(a);
    Statement st(a, tr, "select mon$page_size from mon$database");
    // The page size is a known value read both before and after the reconnect.
    EXPECT_EQ(st.executeScalar().toInt(), 4096);
    a.disconnect();
    EXPECT_FALSE(a.isConnected());
    // Disconnecting also ends the transaction bound to the attachment.
    EXPECT_FALSE(tr.isActive());
    a.connect(db.options());
    // st and tr are reused as they are, without being rebuilt for the new connection.
    EXPECT_EQ(st.executeScalar().toInt(), 4096);
    Statement dialect(a, tr, "select mon$sql_dialect, trim(rdb$character_set_name) from mon$database, rdb$database");
    dialect.execute();
    ASSERT_TRUE(dialect.next());
    // The connection is expected to run in dialect 3 with the WIN1251 character set.
    EXPECT_EQ(dialect.value(0).toInt(), 3);
    EXPECT_EQ(dialect.value(1).toString(), "WIN1251");
}

TEST(Attachment, CreateNeverOverwritesAnExistingFile)
{
    dbtest::TestDatabase db;
    db.execute("create table KEEP (ID integer)");
    Attachment other(dbtest::client());
    CreateOptions create;
    create.database = db.path();
    // Create on an existing path throws instead of replacing the file; the KEEP table still being
    // found shows the file was left intact.
    EXPECT_THROW(other.create(create), Error);
    EXPECT_FALSE(other.isConnected());
    Transaction tr(db.attachment());
    Statement st(db.attachment(), tr, "select count(*) from rdb$relations where rdb$relation_name = 'KEEP'");
    EXPECT_EQ(st.executeScalar().toInt(), 1);
}

TEST(Attachment, MissingFileGivesTheEngineError)
{
    QTemporaryDir dir;
    Attachment a(dbtest::client());
    ConnectOptions options;
    options.database = dir.filePath("missing.fdb");
    try {
        a.connect(options);
        FAIL() << "connected to a missing file";
    } catch (const Error &e) {
        // The error carries engine status codes and its message names the file.
        EXPECT_FALSE(e.gdsCodes().empty());
        EXPECT_TRUE(e.message().contains("missing.fdb")) << e.message().toStdString();
    }
    EXPECT_FALSE(a.isConnected());
}

TEST(Attachment, StatementWithoutConnectionIsAnError)
{
    Attachment a(dbtest::client());
    Transaction tr(a);
    Statement st(a, tr, "select 1 from rdb$database");
    // Executing on an attachment that never connected is reported as an Error.
    EXPECT_THROW(st.execute(), Error);
}

TEST(Attachment, CyrillicFolderName)
{
    // A Cyrillic name with a space checks that the path reaches the engine intact, both for
    // creating and for a second connection.
    dbtest::TestDatabase db("База данных.fdb");
    EXPECT_TRUE(QFileInfo::exists(db.path()));
    Attachment second(dbtest::client());
    second.connect(db.options());
    EXPECT_TRUE(second.isConnected());
}
