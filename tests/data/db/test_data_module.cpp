/*
 * Tests the start-up data module TmdData: creating, opening, upgrading and mending the database
 * file, reporting failed opens, preparing shared statements, rehashing passwords at login, and the
 * opening progress window. Each fixture test points settings.params.dbName at a file in the
 * fixture's folder and builds a TmdData. It then calls DataModuleCreate for the full start or
 * openDB for a bare open. The results are checked through the module's own attachment, through
 * separate looks at the file, and through the message boxes the fixture records. One test starts
 * this same test binary again as a child process that holds a second attachment.
 */
#include "tests/data/db/DataModuleFixture.h"

#include "data/db/DbScripts.h"
#include "data/db/OpenFailure.h"
#include "data/db/PasswordHash.h"
#include "data/db/SchemaInfo.h"
#include "data/db/UData.h"
#include "data/invoice/InvoiceSql.h"
#include "data/ui/UFormDBOpening.h"
#include "platform/db/Error.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <sodium.h>

#include <iostream>
#include <string>

// The second module uses the same settings and finds the file the first one made. It must see the
// current version and nothing left to apply, so it shows no box.
TEST_F(DataModule, NewWorkstationGetsAFreshDatabaseAtTheCurrentVersion)
{
    {
        TmdData data(settings);
        // The constructor publishes the live module in the global mdData, which the destructor
        // clears.
        EXPECT_EQ(mdData, &data);
        data.DataModuleCreate();
        EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("Zizudivezur.fdb"))));
        EXPECT_TRUE(data.isConnected());
        EXPECT_EQ(data.SQLGetDBVersionTag, dbscripts::kCurrentVersion);
        // Step 36's index, which step 32 made already, is passed over without a box.
        expectNoMessage();
        // Built without waiting for the disk, the new database then keeps every write safe.
        fb::Statement forced(data.DB, data.Tr, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE"));
        EXPECT_EQ(forced.executeScalar().toInt(), 1);
    }
    // The scope above destroyed the module, so the global must be reset rather than left pointing
    // at freed memory.
    EXPECT_EQ(mdData, nullptr);
    // Recorded boxes are cleared so the second start is judged on its own.
    messages.shown.clear();
    TmdData again(settings);
    again.DataModuleCreate();
    EXPECT_EQ(again.SQLGetDBVersionTag, dbscripts::kCurrentVersion);
    EXPECT_TRUE(messages.shown.isEmpty());
}

namespace {

// One row of the table of first starts that stopped early; name only labels the case in
// SCOPED_TRACE.
struct InterruptedStart
{
    const char *name;
    int version; // where the first start stopped
};

}

// A first start builds without forced writes and switches them on at its end; one that
// stopped anywhere before the switch leaves a database that the next open mends.
TEST_F(DataModule, InterruptedFirstStartGetsForcedWritesAtTheNextOpen)
{
    // The version is where the build stops; the last case has the whole upgrade done but forced
    // writes never switched on.
    const InterruptedStart cases[] = {{"after the creation script", 5}, {"during the upgrade", 20}, {"after the upgrade", dbscripts::kCurrentVersion}};
    for (const InterruptedStart &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        // Each case gets its own file, such as stopped-20.fdb, so no case opens a database left by
        // another.
        settings.params.dbName = folder.filePath(QStringLiteral("stopped-%1.fdb").arg(c.version));
        {
            // Built through a bare attachment with forced writes off, so nothing in TmdData has
            // touched the file before the open under test.
            fb::Attachment db(dbtest::client());
            fb::CreateOptions create;
            create.database = settings.params.dbName;
            create.forcedWrites = false;
            db.create(create);
            schematest::buildAtVersion(db, c.version);
        }
        // Guards the premise: had the build already switched forced writes on, the checks below
        // would prove nothing.
        ASSERT_FALSE(forcedWritesOf(settings.params.dbName));
        {
            TmdData data(settings);
            data.DataModuleCreate();
            EXPECT_EQ(data.SQLGetDBVersionTag, dbscripts::kCurrentVersion);
            fb::Statement forced(data.DB, data.Tr, QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE"));
            EXPECT_EQ(forced.executeScalar().toInt(), 1);
        }
        // Read through a separate look after the module is gone, so the setting is known to be
        // stored in the file.
        EXPECT_TRUE(forcedWritesOf(settings.params.dbName));
        expectNoMessage();
    }
}

// Every real open checks, also the login's, while another program holds the file.
TEST_F(DataModule, LoginOpenSwitchesForcedWritesOn)
{
    // The template copy arrives with forced writes off, as the assertion below requires.
    dbtest::TestDatabase other = schematest::templateCopy();
    ASSERT_FALSE(forcedWritesOf(other.path()));
    settings.params.dbName = other.path();
    TmdData data(settings);
    // Only openDB runs here, not DataModuleCreate, so the switch must happen in the open itself.
    data.openDB();
    EXPECT_TRUE(forcedWritesOf(other.path()));
    expectNoMessage();
}

namespace {

// A start case for the open begun ahead.
struct AheadCase
{
    const char *name;
    // When version is 0 no file is placed, so the start has to create one.
    int version; // 0: no file yet
};

// Counts user attachments (system flag 0) seen from the module's own connection. An early open
// that was neither reused nor let go would raise the count to 2.
int userAttachments(TmdData &data)
{
    fb::Statement count(data.DB, data.Tr, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0"));
    return count.executeScalar().toInt();
}

}

// An open begun ahead (while the opening window paints) ends as the start-up's own:
// the database made, upgraded or mended, the lock of the sole attachment reset, and
// one attachment.
TEST_F(DataModule, OpeningBegunAheadEndsAsTheStartUpsOwnOpen)
{
    const AheadCase cases[] = {{"no database yet", 0}, {"an older database", 30}, {"one at the current version", dbscripts::kCurrentVersion}};
    for (const AheadCase &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        settings.params.dbName = folder.filePath(QStringLiteral("ahead-%1.fdb").arg(c.version));
        // The lock is set only when a file exists. Any nonzero value would do; 7 must come back as
        // 0 because the module's attachment is the sole one.
        if (c.version) {
            placeDatabaseAt(c.version);
            setSequenceOf(settings.params.dbName, QStringLiteral("RECALC_IN_PROCESS"), 7);
        }
        {
            TmdData data(settings);
            // The open starts before DataModuleCreate, and DataModuleCreate must finish that open
            // rather than start a second one.
            data.beginOpening();
            data.DataModuleCreate();
            ASSERT_TRUE(data.isConnected());
            EXPECT_EQ(data.SQLGetDBVersionTag, dbscripts::kCurrentVersion);
            EXPECT_EQ(userAttachments(data), 1);
            expectNoMessage();
        }
        EXPECT_TRUE(forcedWritesOf(settings.params.dbName));
        if (c.version) {
            EXPECT_EQ(sequenceOf(settings.params.dbName, QStringLiteral("RECALC_IN_PROCESS")), 0);
        }
    }
}

// Settings changed after the open began name the database that opens; the first is let go.
TEST_F(DataModule, OpeningBegunAheadGivesWayToChangedSettings)
{
    const QString first = folder.filePath(QStringLiteral("first.fdb"));
    const QString second = folder.filePath(QStringLiteral("second.fdb"));
    // placeDatabaseAt builds at settings.params.dbName, so the loop points the settings at each
    // file before placing it.
    for (const QString &path : {first, second}) {
        settings.params.dbName = path;
        placeDatabaseAt(dbscripts::kCurrentVersion);
    }
    settings.params.dbName = first;
    TmdData data(settings);
    data.beginOpening();
    // The settings change after beginOpening; DataModuleCreate must read them again and open this
    // file instead.
    settings.params.dbName = second;
    data.DataModuleCreate();
    ASSERT_TRUE(data.isConnected());
    // The attachment's own options name the file that was actually opened.
    EXPECT_EQ(data.DB.options().database, second);
    expectNoMessage();
    // The look's own attachment alone.
    EXPECT_EQ(scalarOf(first, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0")), 1);
}

TEST_F(DataModule, CreationCopesWithQuotesInUserAndPassword)
{
    settings.params.dbName = folder.filePath(QStringLiteral("quoted.fdb"));
    // The password holds a single quote; creation must still get through to the current version.
    settings.params.password = QStringLiteral("pa'ss");
    TmdData data(settings);
    data.DataModuleCreate();
    EXPECT_EQ(data.SQLGetDBVersionTag, dbscripts::kCurrentVersion);
}

// The first start upgrades from version 30 without a box. The second finds the current tag and, as
// the empty record shows, applies nothing.
TEST_F(DataModule, OlderDatabaseIsUpgradedOnce)
{
    placeDatabaseAt(30);
    {
        TmdData data(settings);
        data.DataModuleCreate();
        EXPECT_EQ(data.SQLGetDBVersionTag, dbscripts::kCurrentVersion);
        expectNoMessage();
    }
    messages.shown.clear();
    TmdData again(settings);
    again.DataModuleCreate();
    EXPECT_EQ(again.SQLGetDBVersionTag, dbscripts::kCurrentVersion);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Any statement error but the known index still shows its box, and the step goes on.
TEST_F(DataModule, OtherStatementErrorsStillShowTheBox)
{
    // The index is made ahead of the upgrade step that creates it, so that step's CREATE INDEX
    // fails.
    placeDatabaseAt(30);
    {
        fb::Attachment db(dbtest::client());
        fb::ConnectOptions options;
        options.database = settings.params.dbName;
        db.connect(options);
        schemainfo::runDdl(db, QStringLiteral("CREATE INDEX TBL_CLIENTS_IDX2 ON TBL_CLIENTS (NUM_CARD)"));
    }
    TmdData data(settings);
    data.DataModuleCreate();
    EXPECT_EQ(data.SQLGetDBVersionTag, dbscripts::kCurrentVersion);
    // Exactly one box names the index and its statement, and the version still reaches current, so
    // the remaining steps ran.
    expectOneStatementErrorBox(QStringLiteral("TBL_CLIENTS_IDX2"), QStringLiteral("CREATE INDEX TBL_CLIENTS_IDX2 ON TBL_CLIENTS"));
}

TEST_F(DataModule, UpToDateDatabaseOpensWithoutWalkingTheScript)
{
    placeDatabaseAt(dbscripts::kCurrentVersion);
    // The window registers itself in the global frmDBOpening, as the last test checks, and the bar
    // watched below belongs to it.
    auto *window = new TfrmDBOpening;
    int steps = 0;
    // Keeps the highest value reached, because the bar may go back to 0 when stepping ends.
    QObject::connect(window->ProgressBar1, &QProgressBar::valueChanged, [&](int value) { steps = std::max(steps, value); });
    TmdData data(settings);
    data.DataModuleCreate();
    EXPECT_EQ(data.SQLGetDBVersionTag, dbscripts::kCurrentVersion);
    expectNoMessage();
    // No bar step at all: an up-to-date file is never walked line by line.
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(window->lblInfo->text(), "Идет открытие БД");
    delete window;
}

TEST_F(DataModule, NewerDatabaseIsLeftAloneAfterTheBarWentThroughTheScript)
{
    placeDatabaseAt(dbscripts::kCurrentVersion);
    // Sets the stored version one past what this program knows.
    setSequenceOf(settings.params.dbName, QStringLiteral("BASE_VERSION"), dbscripts::kCurrentVersion + 1);
    auto *window = new TfrmDBOpening;
    int maximum = 0;
    int steps = 0;
    QObject::connect(window->ProgressBar1, &QProgressBar::valueChanged, [&](int value) {
        maximum = window->ProgressBar1->maximum();
        steps = std::max(steps, value);
    });
    TmdData data(settings);
    data.DataModuleCreate();
    // The higher tag is kept as read; nothing brings it down to the program's version.
    EXPECT_EQ(data.SQLGetDBVersionTag, dbscripts::kCurrentVersion + 1);
    EXPECT_TRUE(messages.shown.isEmpty());
    // Counts the lines the way the bar must: split on '\n', empty lines included, such as the
    // empty first line the next test expects.
    const int lines = int(dbscripts::upgradeScript().split(QLatin1Char('\n')).size());
    EXPECT_EQ(maximum, lines);
    EXPECT_EQ(steps, lines);
    // After the walk the bar is back at 0.
    EXPECT_EQ(window->ProgressBar1->value(), 0);
    EXPECT_EQ(window->lblInfo->text(), "Идет открытие БД");
    delete window;
    // Deleting the window clears the global, so a later start cannot reach a dead window.
    EXPECT_EQ(frmDBOpening, nullptr);
}

namespace {

// One way an open can fail.
struct OpenFailureCase
{
    const char *name;
    // False leaves the case's folder uncreated.
    bool makeFolder;
    QByteArray content; // written to the file when not empty
    const char *reason; // the Russian reason after the file's name
};

// A database header page (type, page size 8192, ODS 12) over pages that are
// not what the header promises.
QByteArray forgedHeader()
{
    // The page holds 1024 header bytes plus 7168 filler bytes, 8192 bytes in all, which is the
    // page size the header claims.
    QByteArray page(1024, '\0');
    page[0] = 1;                                  // pag_header
    page[16] = char(0x00), page[17] = char(0x20); // page size, little endian
    page[18] = char(12), page[19] = char(0x80);   // ODS 12 with the Firebird flag
    return page + QByteArray(7168, '\xff');
}

}

// Only a missing file in an existing folder leads to a new database.
TEST_F(DataModule, OtherOpenFailuresAreReportedAndCreateNothing)
{
    // Each reason is a substring expected after the quoted file name in the box text.
    const OpenFailureCase cases[] = {
        {"missing folder", false, {}, "не найден"},
        {"damaged file", true, QByteArray(8192, 'x'), "не является базой данных Firebird или поврежден"},
        {"forged header", true, forgedHeader(), "поврежден"},
    };
    for (const OpenFailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        // A folder per case, named from the case with spaces replaced; for example, "damaged file"
        // becomes damaged_file.
        const QString dir = folder.filePath(QString::fromLatin1(c.name).replace(' ', '_'));
        if (c.makeFolder)
            QDir().mkpath(dir);
        settings.params.dbName = dir + QStringLiteral("/base.fdb");
        // The missing-folder case has no content, so no file is written; it could not be, since
        // the folder does not exist.
        if (!c.content.isEmpty()) {
            QFile file(settings.params.dbName);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        TmdData data(settings);
        data.DataModuleCreate();
        EXPECT_FALSE(data.isConnected());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown.first().caption, "Ошибка");
        const QString text = messages.shown.first().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Не удалось открыть базу данных ")));
        // In Russian, with the file named, without the engine's English.
        EXPECT_TRUE(text.contains(QStringLiteral("«") + settings.params.dbName + QStringLiteral("»"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
        // None of the engine's English wording may leak into the box.
        for (const char *english : {"valid database", "I/O error", "clumplet", "No such file", "operation"})
            EXPECT_FALSE(text.contains(QLatin1String(english), Qt::CaseInsensitive)) << text.toStdString();
        // A failed open must neither create a file nor change an existing one; the bytes read back
        // must equal the bytes written.
        if (c.content.isEmpty()) {
            EXPECT_FALSE(QFile::exists(settings.params.dbName));
        } else {
            QFile file(settings.params.dbName);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.content);
        }
    }
}

// The engine's English texts of an open are told in Russian with the file named.
TEST(OpenFailureText, EngineTextsInRussianWithTheFile)
{
    const QString file = QStringLiteral("/var/lib/kviron/base.fdb");
    const struct
    {
        const char *engine;
        std::intptr_t code;
        const char *reason;
    } cases[] = {
        {"file /var/lib/kviron/base.fdb is not a valid database", 335544323, "файл «/var/lib/kviron/base.fdb» не является базой данных Firebird или поврежден"},
        {"I/O error during \"open\" operation for file \"/var/lib/kviron/base.fdb\"\n-Error while trying to open file\n"
         "-No such file or directory",
         335544344, "файл «/var/lib/kviron/base.fdb» не найден"},
        {"I/O error during \"open\" operation for file \"/var/lib/kviron/base.fdb\"\n-Error while trying to open file\n"
         "-Permission denied",
         335544344, "нет доступа к файлу «/var/lib/kviron/base.fdb»"},
        {"I/O error during \"open\" operation for file \"/var/lib/kviron/base.fdb\"\n-Error while trying to open file\n"
         "-Input/output error",
         335544344, "ошибка ввода-вывода при открытии файла «/var/lib/kviron/base.fdb»"},
        {"Invalid clumplet buffer structure: buffer end before end of clumplet - clumplet too long", 335544382,
         "файл «/var/lib/kviron/base.fdb» поврежден или не является базой данных"},
        {"database file appears corrupt (/var/lib/kviron/base.fdb)\n-wrong page type", 335544335, "файл базы данных «/var/lib/kviron/base.fdb» поврежден"},
        {"lock time-out on wait transaction", 335544510, "lock time-out on wait transaction"},
    };
    // Some cases share one code but end in different last lines, and each gets its own reason. The
    // last case's code gives no Russian text, so reasonText returns the engine text unchanged.
    for (const auto &c : cases)
        EXPECT_EQ(openfailure::reasonText(fb::Error(QString::fromUtf8(c.engine), {c.code}), file), QString::fromUtf8(c.reason)) << c.engine;
}

// The engine writes the file before it finds the character set unknown.
TEST_F(DataModule, FailedCreationLeavesNoFile)
{
    // The unknown character set makes creation fail after the file already exists, so the module
    // has to remove the file itself.
    settings.params.charset = QStringLiteral("NO_SUCH_CHARSET");
    TmdData data(settings);
    data.DataModuleCreate();
    EXPECT_FALSE(data.isConnected());
    EXPECT_FALSE(QFile::exists(settings.params.dbName));
}

TEST_F(DataModule, FailingServicesStepSkipsTheDatabase)
{
    TmdData data(settings);
    // The callable is the services step, run before any database work. Its exception passes
    // straight out of DataModuleCreate, and no file is made or opened.
    EXPECT_THROW(data.DataModuleCreate([] { throw std::runtime_error("settings document cannot be parsed"); }), std::runtime_error);
    EXPECT_FALSE(data.isConnected());
    EXPECT_FALSE(QFile::exists(settings.params.dbName));
}

TEST_F(DataModule, SharedStatements)
{
    placeDatabaseAt(dbscripts::kCurrentVersion);
    TmdData data(settings);
    data.openDB();
    const struct
    {
        const char *action;
        const char *key;
    } keys[] = {{"Провести чек", "F12"}, {"Отложить чек", ""}};
    for (const auto &k : keys) {
        data.SQLGetShortKey.setParam(QStringLiteral("NAME_ACTION"), QString::fromUtf8(k.action));
        EXPECT_EQ(data.SQLGetShortKey.executeScalar().toString(), QString::fromUtf8(k.key));
        // Closed after each read so the statement can be run again with a new parameter.
        data.SQLGetShortKey.close();
    }
    data.SQLGetShortKey.setParam(QStringLiteral("NAME_ACTION"), QStringLiteral("нет такого"));
    EXPECT_TRUE(data.SQLGetShortKey.executeScalar().isNull());
    data.SQLGetShortKey.close();

    // A document with one line of a trade name written twice: the snapshot below reads it.
    fb::Statement addTradeName(data.DB, data.Tr, QString::fromUtf8(sharedsql::kAddUpdateTradeName));
    fb::Statement addNaklad(data.DB, data.Tr, QString::fromUtf8(invoicesql::kAddNaklad));
    fb::Statement addLine(data.DB, data.Tr,
                          QStringLiteral("update or insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN)"
                                         " values (:ID, :PRIHOD_DOC_ID, :TRADE_NAME_ID, :QNT, :PRICE_DISTR, :PRICE_ROZN) matching (ID)"));
    // Both passes use the same ids, so each statement has to update rather than insert again. That
    // leaves one trade name, renamed to "Аспирин 1", and one document line.
    for (int pass = 0; pass < 2; ++pass) {
        addTradeName.setParam(QStringLiteral("SERVER_ID"), 501);
        addTradeName.setParam(QStringLiteral("TRADE_NAME"), QStringLiteral("Аспирин %1").arg(pass));
        data.executeAndCommit(addTradeName);
        addNaklad.setParam(QStringLiteral("ID"), 9);
        addNaklad.setParam(QStringLiteral("NUM_DOC"), QStringLiteral("Н-9"));
        addNaklad.setParam(QStringLiteral("SUM_ROZN"), QStringLiteral("10.50"));
        data.executeAndCommit(addNaklad);
        addLine.setParam(QStringLiteral("ID"), 90);
        addLine.setParam(QStringLiteral("PRIHOD_DOC_ID"), 9);
        addLine.setParam(QStringLiteral("TRADE_NAME_ID"), 501);
        addLine.setParam(QStringLiteral("QNT"), 3);
        addLine.setParam(QStringLiteral("PRICE_DISTR"), 2);
        addLine.setParam(QStringLiteral("PRICE_ROZN"), 3);
        data.executeAndCommit(addLine);
    }
    // A fresh transaction reads what the executeAndCommit calls committed.
    fb::Transaction tr(data.DB);
    fb::Statement check(data.DB, tr,
                        QStringLiteral("select (select count(*) from TBL_TRADE_NAME where SERVER_ID = 501) || '/' ||"
                                       " (select TRADE_NAME from TBL_TRADE_NAME where SERVER_ID = 501) || '/' ||"
                                       " (select count(*) from TBL_PRIHOD_DOC_LINES where PRIHOD_DOC_ID = 9) from RDB$DATABASE"));
    EXPECT_EQ(check.executeScalar().toString(), "1/Аспирин 1/1");

    // Filling the assortment copies the trade name into the row keyed by the document line's id,
    // 90.
    data.executeAndCommit(data.SQLFillAssortiment);
    fb::Statement snapshot(data.DB, data.Tr, QStringLiteral("select TRADE_NAME from TBL_ASSORTIMENT where ID = 90"));
    EXPECT_EQ(snapshot.executeScalar().toString(), "Аспирин 1");
    EXPECT_EQ(data.SQLCountReserved.executeScalar().toInt(), 0);
    data.SQLCountReserved.close();

    std::optional<UserParams> reported;
    // SQLGetUserParams passes the user it found to onUserParams as well as returning it.
    data.onUserParams = [&](const std::optional<UserParams> &user) { reported = user; };
    EXPECT_TRUE(data.SQLGetUserParams(QStringLiteral("2")));
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->id, 2);
}

// The start prepares only what it runs; the rest is prepared at its first use, and
// prepared again after a reconnect.
TEST_F(DataModule, SharedStatementsArePreparedOnFirstUseAndAgainAfterAReconnect)
{
    // Placed at version 47 and brought to the current version by the start.
    placeDatabaseAt(47);
    TmdData data(settings);
    data.DataModuleCreate();
    ASSERT_TRUE(data.isConnected());
    // The start did not run these three, so it left them unprepared.
    EXPECT_FALSE(data.SQLFillAssortiment.isPrepared());
    EXPECT_FALSE(data.SQLGetShortKey.isPrepared());
    EXPECT_FALSE(data.SQLCountReserved.isPrepared());
    for (int connection = 0; connection < 2; ++connection) {
        data.SQLGetShortKey.setParam(QStringLiteral("NAME_ACTION"), QStringLiteral("Провести чек"));
        EXPECT_EQ(data.SQLGetShortKey.executeScalar().toString(), QStringLiteral("F12"));
        data.SQLGetShortKey.close();
        EXPECT_EQ(data.SQLCountReserved.executeScalar().toInt(), 0);
        data.SQLCountReserved.close();
        EXPECT_EQ(data.readDBVersion(), dbscripts::kCurrentVersion);
        // Closing drops each prepared statement. After openDB, the next pass must prepare them
        // again on first use against the new attachment.
        data.closeDB();
        EXPECT_FALSE(data.SQLGetShortKey.isPrepared());
        data.openDB();
    }
}

// Hashes of the former, costlier parameters still log in and are replaced at that login.
TEST_F(DataModule, LoginReplacesAnOlderCostHashAndRefusesAWrongPassword)
{
    placeDatabaseAt(dbscripts::kCurrentVersion);
    TmdData data(settings);
    data.openDB();
    char older[crypto_pwhash_STRBYTES];
    // Hashed with the interactive limits, which needsRehash reports as outdated.
    ASSERT_EQ(crypto_pwhash_str(older, "2", 1, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE), 0);
    ASSERT_TRUE(passwordhash::needsRehash(QString::fromLatin1(older)));
    {
        fb::Transaction tr(data.DB);
        fb::Statement set(data.DB, tr, QStringLiteral("update TBL_USERS set PASSWORD_USER = :H where ID = 2"));
        set.setParam(QStringLiteral("H"), QString::fromLatin1(older));
        set.execute();
        tr.commit();
    }
    // Reads every hash in ID order, each call in its own transaction. Index 0 is user 1 and index
    // 1 is user 2.
    const auto storedHashes = [&] {
        fb::Transaction tr(data.DB);
        fb::Statement select(data.DB, tr, QStringLiteral("select PASSWORD_USER from TBL_USERS order by ID"));
        QStringList hashes;
        select.execute();
        while (select.next())
            hashes << select.value(0).toString();
        return hashes;
    };
    const QStringList before = storedHashes();

    // Wrong passwords, the empty one included, are refused and write nothing.
    for (const char *wrong : {"3", "", "22"})
        EXPECT_FALSE(data.SQLGetUserParams(QString::fromLatin1(wrong))) << wrong;
    EXPECT_EQ(storedHashes(), before);

    const std::optional<UserParams> cashier = data.SQLGetUserParams(QStringLiteral("2"));
    ASSERT_TRUE(cashier);
    EXPECT_EQ(cashier->id, 2);
    const QStringList after = storedHashes();
    // Only the user who logged in has their hash replaced.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_FALSE(passwordhash::needsRehash(after[1]));
    EXPECT_TRUE(passwordhash::verify(after[1], QStringLiteral("2")));
    const std::optional<UserParams> again = data.SQLGetUserParams(QStringLiteral("2"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, 2);
    // A login over an up-to-date hash leaves it as it is.
    EXPECT_EQ(storedHashes(), after);
}

// KvironSync's stand-in: holds a connection until its input closes.
TEST(DataModuleChild, HoldsAConnection)
{
    // Only the parent test sets this variable, so a plain run skips the test instead of waiting on
    // stdin.
    const QString path = qEnvironmentVariable("KV_SCHEMA_CHILD_DB");
    if (path.isEmpty())
        GTEST_SKIP() << "run by DataModule.AfterConnectResetsTheLockOnlyForTheSoleAttachment";
    FixedSettings settings;
    settings.params = defaultConnectionParams(QFileInfo(path).path());
    settings.params.dbName = path;
    TmdData data(settings);
    data.openDB();
    // The parent waits for this word before it opens its own attachment.
    std::cout << "ready" << std::endl;
    std::string line;
    // Blocks until the parent closes its write channel, keeping the attachment open until then.
    std::getline(std::cin, line);
    data.closeDB();
}

TEST_F(DataModule, AfterConnectResetsTheLockOnlyForTheSoleAttachment)
{
    placeDatabaseAt(dbscripts::kCurrentVersion);
    const QString path = settings.params.dbName;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_SCHEMA_CHILD_DB"), path);
    child.setProcessEnvironment(env);
    // Runs this same binary, filtered to the child test above.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DataModuleChild.HoldsAConnection")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    // Output is gathered until "ready" appears, or until 60 s pass with nothing new to read.
    while (!output.contains("ready") && child.waitForReadyRead(60000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("ready")) << output.toStdString();

    // Set while the child is attached, so the module's open below is not the sole attachment.
    setSequenceOf(path, QStringLiteral("RECALC_IN_PROCESS"), 7);
    {
        TmdData data(settings);
        data.openDB();
        // With two attachments the lock must be left alone.
        EXPECT_EQ(sequenceOf(path, QStringLiteral("RECALC_IN_PROCESS")), 7);
    }
    // Closing the child's input ends its wait. Exit code 0 means the child test passed.
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);

    TmdData data(settings);
    data.openDB();
    // Now the attachment is sole, so the open resets the lock.
    EXPECT_EQ(sequenceOf(path, QStringLiteral("RECALC_IN_PROCESS")), 0);
}

TEST(UpgradeMarkers, MatchOnlyTheExactTextWithinBlanks)
{
    EXPECT_TRUE(dbscripts::isUpgradeMarker(QStringLiteral("  /* Обновление после версии 30 */ \t"), 30));
    EXPECT_FALSE(dbscripts::isUpgradeMarker(QStringLiteral("/*  Обновление после версии 30 */"), 30));
    EXPECT_FALSE(dbscripts::isUpgradeMarker(QStringLiteral("/* обновление после версии 30 */"), 30));
    EXPECT_FALSE(dbscripts::isUpgradeMarker(QStringLiteral("/* Обновление после версии 030 */"), 30));
    int looked = 0;
    const QStringList rest =
        dbscripts::linesFromMarker({QStringLiteral("a"), QStringLiteral(" /* Обновление после версии 7 */"), QStringLiteral("b")}, 7, [&] { ++looked; });
    EXPECT_EQ(rest, (QStringList{QStringLiteral(" /* Обновление после версии 7 */"), QStringLiteral("b")}));
    // The callback counts the lines looked at: "a" and the marker, after which the rest is
    // returned without further looks.
    EXPECT_EQ(looked, 2);
}

TEST(UpgradeScript, HasTheStepsInOrder)
{
    const QStringList lines = dbscripts::upgradeScript().split(QLatin1Char('\n'));
    // The script opens with an empty line. That puts the marker after version v at index v, as the
    // checks for 1 and 5 show.
    EXPECT_TRUE(lines.first().isEmpty());
    int previous = -1;
    // Markers appear for every version below the current one, in rising order; the current version
    // has none.
    for (int version = 1; version < dbscripts::kCurrentVersion; ++version) {
        const int at = int(lines.indexOf(dbscripts::upgradeMarker(version)));
        ASSERT_GT(at, previous) << version;
        previous = at;
    }
    EXPECT_EQ(lines.indexOf(dbscripts::upgradeMarker(1)), 1);
    EXPECT_EQ(lines.indexOf(dbscripts::upgradeMarker(5)), 5);
    EXPECT_EQ(lines.indexOf(dbscripts::upgradeMarker(dbscripts::kCurrentVersion)), -1);
    EXPECT_EQ(dbscripts::upgradeScript().count(QStringLiteral("ALTER SEQUENCE BASE_VERSION RESTART WITH ")), 44);
}

namespace {

// Counts paint events on the watched object without consuming them, since the filter returns
// false.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}

TEST(ProgressWindow, StepsRepaintAFewDozenTimesASecond)
{
    auto *window = new TfrmDBOpening;
    window->show();
    // Pending paints of the first show are handled before the counter is installed, so they are
    // not counted.
    QCoreApplication::processEvents();
    PaintCounter counter;
    window->ProgressBar1->installEventFilter(&counter);
    int shown = 0;
    QObject::connect(window->ProgressBar1, &QProgressBar::valueChanged, [&](int value) { shown = std::max(shown, value); });
    window->startSteps(3000);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3000; ++i)
        window->step();
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(counter.paints, 1);
    // The bar's own repaint of its new value and the window's.
    EXPECT_LE(counter.paints, 2 * (elapsed / TfrmDBOpening::kStepRepaintMs + 1)) << elapsed << " ms";
    window->endSteps();
    // valueChanged fires on every step even though the bar repaints rarely, so the highest value
    // seen is 3000.
    EXPECT_EQ(shown, 3000);
    EXPECT_EQ(window->ProgressBar1->value(), 0);
    window->ProgressBar1->removeEventFilter(&counter);
    delete window;
}

TEST(ProgressWindow, LooksAndHidesAsSpecified)
{
    // The window looks for a visible widget with this object name.
    QWidget frmMain;
    frmMain.setObjectName(QStringLiteral("frmMain"));
    auto *window = new TfrmDBOpening;
    EXPECT_EQ(frmDBOpening, window);
    EXPECT_EQ(window->size(), QSize(434, 105));
    EXPECT_EQ(window->lblInfo->text(), "Открытие базы данных");
    EXPECT_EQ(window->ProgressBar1->maximum(), 40);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The timer runs only once the window is shown, ticking each second.
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_EQ(window->Timer1->interval(), 1000);
    window->show();
    EXPECT_TRUE(window->Timer1->isActive());
    window->Timer1Timer();
    EXPECT_TRUE(window->isVisible());
    frmMain.show();
    // Once frmMain is visible, a tick hides the window and stops the timer.
    window->Timer1Timer();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Timer1->isActive());
    window->close();
    // close deletes the window later; flushing the deferred deletes runs the destructor that
    // clears the global.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmDBOpening, nullptr);
}
