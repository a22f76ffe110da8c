/*
 * Tests the import of a whole folder through ImportFixture. Each test puts files in the fixture
 * folder with writeFile, copyFixtures or invoiceFile, then runs the importer with runDesk or with
 * importer.run and a policy. It then checks the RunResult counts (imported, closedDeleted,
 * failures), the progress messages, the recount counter, the files left in the folder and the rows
 * in TBL_PRIHOD_DOC, TBL_PRIHOD_DOC_LINES, TBL_TRADE_NAME and TBL_FABR_NAME. Imported files and
 * files deleted for the closed period leave the folder, while failed or unrecognised ones stay.
 * Several tests run the importer again to show that a second run stores nothing twice and reports
 * a lasting failure again.
 */
#include "tests/data/invoice/ImportFixture.h"
#include "tests/workplace/support/LockedPath.h"
#include "platform/sys/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using invoicetest::ImportFixture;
using invoicetest::invoiceFile;

namespace {

// The list mixes a good file, a file for another point, a file without a header, a closed-period
// file, a truncated one, one with a too long field, an upper-case name, a header-only document and
// a non-XML extension. Their results are counted in FixtureFolderRun.
const QStringList kFolderFixtures = {
    QStringLiteral("nakl_good.xml"),   QStringLiteral("nakl_other_point.xml"), QStringLiteral("nakl_no_header.xml"),
    QStringLiteral("nakl_closed.xml"), QStringLiteral("nakl_truncated.xml"),   QStringLiteral("nakl_long_field.xml"),
    QStringLiteral("NAKL_UP.XML"),     QStringLiteral("nakl_header_only.xml"), QStringLiteral("nakl_ignored.txt"),
};

// When the query does not return exactly one row, this gives a one-element list naming the row
// count. EXPECT_EQ then fails with a readable value instead of indexing an empty result.
QVariantList row(dbtest::TestDatabase &db, const QString &sql)
{
    const QList<QVariantList> rows = db.rows(sql);
    return rows.size() == 1 ? rows.first() : QVariantList{QStringLiteral("rows: %1").arg(rows.size())};
}

// Three files are imported: the good file, NAKL_UP.XML and the header-only file. One closed-period
// file is deleted, the long-field file is the one failure, and the other files wait unreported.
TEST_F(ImportFixture, FixtureFolderRun)
{
    copyFixtures(kFolderFixtures);
    const invoice::RunResult result = runDesk();

    EXPECT_EQ(result.imported, 3);
    EXPECT_EQ(result.closedDeleted, 1);
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_EQ(result.failures[0].fileName, QStringLiteral("nakl_long_field.xml"));
    EXPECT_FALSE(result.failures[0].error.isEmpty());
    EXPECT_EQ(progress.failureReports.size(), 1);
    // The count message and the closed-period deletion come in a single loaded() message; the
    // deletion is named by its supplier number and date.
    EXPECT_EQ(progress.loadeds, QStringList{QStringLiteral("Загружено 3 накладных. Накладная № СТАР-1 от 01.06.2000 удалена "
                                                           "без загрузки: её дата не позже даты начала работы 01.01.2001")});
    EXPECT_TRUE(progress.loadings.contains(QStringLiteral("Загружаю накладную ФО-4411")));
    // A run that imported at least one file triggers exactly one recount.
    EXPECT_EQ(recounts, 1);

    // Imported and closed files are gone; the rest wait.
    EXPECT_EQ(folderFiles(), (QStringList{"nakl_ignored.txt", "nakl_long_field.xml", "nakl_no_header.xml", "nakl_other_point.xml", "nakl_truncated.xml"}));

    // DT_CREATED stays NULL while DT_SAVED is set; the iif turns DT_SAVED into 1 or 0, so the
    // check does not depend on the timestamp.
    EXPECT_EQ(row(db, "select NUM_DOC, DATA_DOC, DISTRIB_NAME, DISTRIB_NUM_DOC, DISTRIB_DATA_DOC,"
                      " cast(SUM_ROZN as double precision), cast(SUM_DISTRIB as double precision),"
                      " cast(SUM_NDS as double precision), DISTRIB_INN, DT_CREATED, iif(DT_SAVED is null, 0, 1)"
                      " from TBL_PRIHOD_DOC where ID = 5001"),
              (QVariantList{"П-17", QDate(2026, 3, 15), "Фармоптторг", "ФО-4411", QDate(2026, 3, 14), 1234.5, 987.25, 89.75, "7701234567", QVariant(), 1}));
    const QString lineSql = "select PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, cast(QNT as double precision),"
                            " cast(QNT_BALANCE as double precision), cast(QNT_RESERVED as double precision), FASOVKA, SERIES_TOVAR,"
                            " GDATE, cast(PRICE_DISTR as double precision), cast(PRICE_ROZN as double precision), SERTIF, SERTDATE,"
                            " SERTORG, EAN13, GNVLS, NDS, NUMGTD from TBL_PRIHOD_DOC_LINES where ID = %1";
    // On a first import QNT_BALANCE equals QNT and QNT_RESERVED is 0.
    EXPECT_EQ(row(db, lineSql.arg(600001)), (QVariantList{5001, 7001, 8001, 2.5, 2.5, 0.0, 10, "A123", QDate(2028, 12, 1), 40.1, 55.5, "РОСС RU.ФМ01.Д12345",
                                                          QDate(2026, 1, 20), QVariant(), "4601234567893", 1, 10, QVariant()}));
    // Fields absent from the second line come out as 0 for numbers and FASOVKA, and as NULL for
    // text and dates.
    EXPECT_EQ(row(db, lineSql.arg(600002)), (QVariantList{5001, 7002, 8002, 12.0, 12.0, 0.0, 0, QVariant(), QVariant(), 0.0, 30.0, QVariant(), QVariant(),
                                                          QVariant(), "4600000000015", QVariant(), 20, QVariant()}));
    EXPECT_EQ(db.rows("select SERVER_ID, TRADE_NAME from TBL_TRADE_NAME where SERVER_ID in (7001, 7002, 7008)"
                      " order by SERVER_ID"),
              (QList<QVariantList>{{7001, "Анальгин табл. 500мг №10"}, {7002, "Йод р-р 5% 10мл"}, {7008, "Бинт стерильный 7х14"}}));
    EXPECT_EQ(db.rows("select SERVER_ID, FABR_NAME, COUNTRY from TBL_FABR_NAME where SERVER_ID in (8001, 8002)"
                      " order by SERVER_ID"),
              (QList<QVariantList>{{8001, "Фармстандарт", QVariant()}, {8002, "Тверская ФФ", QVariant()}}));

    // The upper-case file and the header-only file are documents; the failed, closed and
    // kept files left no rows.
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC_LINES where PRIHOD_DOC_ID = 5006").toInt(), 1);
    // Document 5007 comes from the header-only file: a header row with no lines.
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC where ID = 5007").toInt(), 1);
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC_LINES where PRIHOD_DOC_ID = 5007").toInt(), 0);
    // These ids belong to the files that failed, were deleted or were left waiting, and none of
    // them left a header row.
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC where ID in (5002, 5003, 5004, 5005, 5008)").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from TBL_TRADE_NAME where SERVER_ID in (7003, 7004, 7005, 7006, 7007)").toInt(), 0);

    // The next run finds nothing new: no count, no recount, the failure again.
    const invoice::RunResult again = runDesk();
    // The second run finds only the waiting files. It imports nothing and adds no loaded() message
    // and no recount, yet the long-field failure is reported again.
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.failures.size(), 1);
    EXPECT_EQ(progress.loadeds.size(), 1);
    EXPECT_EQ(recounts, 1);
}

// A point code matches only when equal character for character: the empty code takes the file
// without PointID, and " 101" with its leading space matches neither run.
TEST_F(ImportFixture, PointCodeMustMatchExactly)
{
    writeFile("nakl_none.xml", invoiceFile(QString(), "<ID>1</ID><DATA_DOC>01.02.2026</DATA_DOC>", {}));
    writeFile("nakl_blank.xml", invoiceFile(" 101", "<ID>2</ID><DATA_DOC>01.02.2026</DATA_DOC>", {}));
    // The run with an empty point code imports only nakl_none.xml, so just nakl_blank.xml is left.
    EXPECT_EQ(runDesk(QString()).imported, 1);
    EXPECT_EQ(folderFiles(), QStringList{"nakl_blank.xml"});
    // " 101" is not trimmed to match "101", so the desk run imports nothing either.
    EXPECT_EQ(runDesk().imported, 0);
}

// The document date against the closed period 10.03.2026: a date the store takes is the
// date tested; a missing or empty one counts as 01.01.2001; one the store cannot read
// fails the file, which stays.
TEST_F(ImportFixture, ClosedPeriodAndDocumentDates)
{
    // imported means stored; kept means reported as a failure with the file left in place; any
    // other case is deleted for the closed period. stored is the DATA_DOC expected in the row.
    const struct
    {
        const char *dataDoc; // nullptr: no element
        bool imported;
        bool kept;
        QVariant stored;
    } cases[] = {
        {"10.03.2026", false, false, {}},
        {"2026-03-10", false, false, {}},
        {"11.03.2026", true, false, QDate(2026, 3, 11)},
        {"2026-03-11", true, false, QDate(2026, 3, 11)},
        {nullptr, false, false, {}},
        {"", false, false, {}},
        {"  ", false, false, {}},
        {"32.13.2026", false, true, {}},
        {"2026-03-10T00:00:00", false, false, {}},
        {"2026-03-10T23:59:59+03:00", false, false, {}},
        {"2026-03-11T00:00:00", true, false, QDate(2026, 3, 11)},
        {"2026-03-11 08:30", true, false, QDate(2026, 3, 11)},
        {"1.3.2026", false, false, {}},
        {"10.03.2026 00:00:00", false, true, {}},
    };
    // Each case gets its own id, from 101 upward, so the rows of earlier cases never match a later
    // query.
    int id = 100;
    for (const auto &c : cases) {
        ++id;
        // A null dataDoc leaves the DATA_DOC element out, which is a different case from an empty
        // element.
        const QString header =
            QStringLiteral("<ID>%1</ID>").arg(id) + (c.dataDoc ? QStringLiteral("<DATA_DOC>%1</DATA_DOC>").arg(QString::fromUtf8(c.dataDoc)) : QString());
        writeFile(QStringLiteral("nakl_%1.xml").arg(id), invoiceFile("101", header, {}));
        // Closed period 10.03.2026: the boundary date itself is deleted, 11.03.2026 is imported,
        // and a time part such as T23:59:59+03:00 does not carry 10.03 past the boundary.
        const invoice::RunResult result = runDesk("101", QDate(2026, 3, 10));
        const QString what = c.dataDoc ? QString::fromUtf8(c.dataDoc) : QStringLiteral("(none)");
        EXPECT_EQ(result.imported, c.imported ? 1 : 0) << what.toStdString();
        EXPECT_EQ(result.failures.size(), c.kept ? 1 : 0) << what.toStdString();
        // A file is deleted for the closed period exactly when it is neither imported nor kept, so
        // closedDeleted must be 1 in all other cases.
        EXPECT_EQ(result.closedDeleted, c.imported || c.kept ? 0 : 1) << what.toStdString();
        EXPECT_EQ(QFile::exists(folder.filePath(QStringLiteral("nakl_%1.xml").arg(id))), c.kept) << what.toStdString();
        const QList<QVariantList> rows = db.rows(QStringLiteral("select DATA_DOC from TBL_PRIHOD_DOC where ID = %1").arg(id));
        EXPECT_EQ(rows.size(), c.imported ? 1 : 0) << what.toStdString();
        if (c.imported && rows.size() == 1) {
            EXPECT_EQ(rows[0][0], c.stored) << what.toStdString();
        }
        // Removing the kept file leaves the folder empty, so the next case's run sees only its own
        // file.
        QFile::remove(folder.filePath(QStringLiteral("nakl_%1.xml").arg(id)));
    }
}

// A file deleted for the closed period is told with its number, date and supplier and
// why, after the count of a run that also imported one.
TEST_F(ImportFixture, DeletedForTheClosedPeriodIsTold)
{
    // told is the text expected after the count message. The number comes from DISTRIB_NUM when
    // present, else from NUM_DOC, else "без номера". The supplier appears only with DISTRIB_NAME.
    // An empty date gets the 01.01.2001 explanation.
    const struct
    {
        const char *header;
        const char *told;
    } cases[] = {
        {"<ID>201</ID><DATA_DOC>05.03.2026</DATA_DOC><DISTRIB_NUM>ФО-77</DISTRIB_NUM><NUM_DOC>П-1</NUM_DOC>"
         "<DISTRIB_NAME>Фармоптторг</DISTRIB_NAME>",
         "Накладная № ФО-77 от 05.03.2026 поставщика «Фармоптторг» удалена без загрузки: её дата не позже даты "
         "начала работы 10.03.2026"},
        {"<ID>202</ID><DATA_DOC></DATA_DOC><NUM_DOC>П-2</NUM_DOC><DISTRIB_NAME>Протек</DISTRIB_NAME>",
         "Накладная № П-2 без даты поставщика «Протек» удалена без загрузки: без даты она считается от 01.01.2001, "
         "это не позже даты начала работы 10.03.2026"},
        {"<ID>203</ID><DATA_DOC>2026-03-10</DATA_DOC>",
         "Накладная без номера от 10.03.2026 удалена без загрузки: её дата не позже даты начала работы 10.03.2026"},
    };
    // nakl_open.xml carries document 204 each time, so later iterations re-import the same
    // document, and that still counts as one imported.
    for (const auto &c : cases) {
        progress.loadeds.clear();
        writeFile("nakl_closed.xml", invoiceFile("101", QString::fromUtf8(c.header), {}));
        writeFile("nakl_open.xml", invoiceFile("101", "<ID>204</ID><DATA_DOC>11.03.2026</DATA_DOC>", {}));
        const invoice::RunResult result = runDesk("101", QDate(2026, 3, 10));
        EXPECT_EQ(result.imported, 1) << c.header;
        EXPECT_EQ(result.closedDeleted, 1) << c.header;
        // The count and the deletion are one message, count first: "Загружено 1 накладных. "
        // followed by the told text.
        EXPECT_EQ(progress.loadeds, QStringList{QStringLiteral("Загружено 1 накладных. ") + QString::fromUtf8(c.told)});
        EXPECT_TRUE(folderFiles().isEmpty());
    }
    // Only a deletion: it is told, and no recount follows.
    progress.loadeds.clear();
    // recounts is cumulative over the test, so the run below is measured against its value before
    // the run.
    const int recountsBefore = recounts;
    writeFile("nakl_closed.xml", invoiceFile("101", QString::fromUtf8(cases[0].header), {}));
    // With nothing imported, the deletion alone is told and the recount counter does not move.
    runDesk("101", QDate(2026, 3, 10));
    EXPECT_EQ(progress.loadeds, QStringList{QString::fromUtf8(cases[0].told)});
    EXPECT_EQ(recounts, recountsBefore);
}

// The current directory is set to the folder holding a valid file. An empty folder setting must
// still start no run instead of being read as the current directory.
TEST_F(ImportFixture, EmptyFolderSettingMeansNoRun)
{
    copyFixtures({"nakl_good.xml"});
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const invoice::RunResult result = importer.run(QString(), invoice::ImportPolicy::desk("101", QDate(2001, 1, 1)));
    // The working directory is put back before the assertions, so a failing check does not leave
    // it changed for later tests.
    QDir::setCurrent(current);
    EXPECT_EQ(result.imported, 0);
    EXPECT_TRUE(progress.loadings.isEmpty());
    EXPECT_EQ(folderFiles(), QStringList{"nakl_good.xml"});
}

TEST_F(ImportFixture, LineWithoutNamesKeepsTheCatalogueNames)
{
    db.execute({"insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME, MNN_NAME) values (7101, 'Цитрамон', 'Ацетилсалициловая кислота')",
                "insert into TBL_FABR_NAME (SERVER_ID, FABR_NAME) values (8101, 'Дальхимфарм')"});
    writeFile("nakl_nonames.xml", invoiceFile("101", "<ID>51</ID><DATA_DOC>01.02.2026</DATA_DOC>",
                                              {"<TRADE_NAME_ID>7101</TRADE_NAME_ID><FABR_NAME_ID>8101</FABR_NAME_ID><ID>700001</ID><QNT>1</QNT>",
                                               "<TRADE_NAME_ID>7102</TRADE_NAME_ID><TRADE_NAME></TRADE_NAME><ID>700002</ID><QNT>1</QNT>"}));
    EXPECT_EQ(runDesk().imported, 1);
    EXPECT_EQ(db.rows("select TRADE_NAME, MNN_NAME from TBL_TRADE_NAME where SERVER_ID = 7101"),
              (QList<QVariantList>{{"Цитрамон", "Ацетилсалициловая кислота"}}));
    EXPECT_EQ(db.scalar("select FABR_NAME from TBL_FABR_NAME where SERVER_ID = 8101").toString(), "Дальхимфарм");
    // A new id without a name still gets its catalogue row.
    EXPECT_EQ(db.rows("select TRADE_NAME from TBL_TRADE_NAME where SERVER_ID = 7102"), (QList<QVariantList>{{QVariant()}}));
    EXPECT_EQ(db.scalar("select count(*) from TBL_FABR_NAME where SERVER_ID = 0").toInt(), 1);
}

// Each catalogue name is written once per file: again only when the file names it otherwise.
TEST_F(ImportFixture, EachNameIsWrittenOncePerFile)
{
    // The triggers count writes into one sequence: a trade-name insert or update adds 1, a maker
    // write adds 1000. The value then reads as makers × 1000 + trade names.
    db.execute({"create sequence TEST_NAME_WRITES",
                "create trigger TEST_COUNT_TRADE for TBL_TRADE_NAME before insert or update as"
                " declare n bigint; begin n = gen_id(TEST_NAME_WRITES, 1); end",
                "create trigger TEST_COUNT_FABR for TBL_FABR_NAME before insert or update as"
                " declare n bigint; begin n = gen_id(TEST_NAME_WRITES, 1000); end"});
    const QString maker = QStringLiteral("<FABR_NAME_ID>8401</FABR_NAME_ID><FABR_NAME>Завод</FABR_NAME>");
    // Trace: 7401 gets Первый, then Второй (2 writes); 7402 by id alone (1); 7402 gets Третий (1);
    // 7401 with Второй again (none); 7402 without a name (none). The maker comes the same each
    // time and is written once.
    const QStringList lines = {
        "<TRADE_NAME_ID>7401</TRADE_NAME_ID><TRADE_NAME>Первый</TRADE_NAME>" + maker + "<ID>730001</ID><QNT>1</QNT>",
        "<TRADE_NAME_ID>7401</TRADE_NAME_ID><TRADE_NAME>Второй</TRADE_NAME>" + maker + "<ID>730002</ID><QNT>1</QNT>",
        "<TRADE_NAME_ID>7402</TRADE_NAME_ID>" + maker + "<ID>730003</ID><QNT>1</QNT>",
        "<TRADE_NAME_ID>7402</TRADE_NAME_ID><TRADE_NAME>Третий</TRADE_NAME>" + maker + "<ID>730004</ID><QNT>1</QNT>",
        "<TRADE_NAME_ID>7401</TRADE_NAME_ID><TRADE_NAME>Второй</TRADE_NAME>" + maker + "<ID>730005</ID><QNT>1</QNT>",
        "<TRADE_NAME_ID>7402</TRADE_NAME_ID>" + maker + "<ID>730006</ID><QNT>1</QNT>",
    };
    writeFile("nakl_names.xml", invoiceFile("101", "<ID>81</ID><DATA_DOC>01.02.2026</DATA_DOC>", lines));
    EXPECT_EQ(runDesk().imported, 1);
    // Four trade-name writes (7401 twice, 7402 by id and then by name), the maker once.
    EXPECT_EQ(db.scalar("select gen_id(TEST_NAME_WRITES, 0) from RDB$DATABASE").toLongLong(), 1004);
    EXPECT_EQ(db.rows("select SERVER_ID, TRADE_NAME from TBL_TRADE_NAME where SERVER_ID in (7401, 7402) order by 1"),
              (QList<QVariantList>{{7401, "Второй"}, {7402, "Третий"}}));
    EXPECT_EQ(db.scalar("select FABR_NAME from TBL_FABR_NAME where SERVER_ID = 8401").toString(), "Завод");
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC_LINES where PRIHOD_DOC_ID = 81").toInt(), 6);

    // The next file writes its names again.
    writeFile("nakl_names2.xml", invoiceFile("101", "<ID>82</ID><DATA_DOC>01.02.2026</DATA_DOC>", {lines[0]}));
    EXPECT_EQ(runDesk().imported, 1);
    // The second file adds 1001: maker 8401 and trade name 7401 are written once more, although
    // the maker's name is unchanged.
    EXPECT_EQ(db.scalar("select gen_id(TEST_NAME_WRITES, 0) from RDB$DATABASE").toLongLong(), 2005);
    // The new file's Первый overwrites Второй, so the last file to name an id sets its name.
    EXPECT_EQ(db.scalar("select TRADE_NAME from TBL_TRADE_NAME where SERVER_ID = 7401").toString(), "Первый");
}

// Free + reserved + sold = received after each re-import of a changed quantity.
TEST_F(ImportFixture, ReimportMovesTheFreeBalanceByTheChange)
{
    const auto importQnt = [this](int qnt) {
        writeFile("nakl_re.xml", invoiceFile("101", "<ID>61</ID><DATA_DOC>01.02.2026</DATA_DOC>",
                                             {QStringLiteral("<TRADE_NAME_ID>7201</TRADE_NAME_ID><TRADE_NAME>Но-шпа</TRADE_NAME>"
                                                             "<ID>710001</ID><QNT>%1</QNT><PRICE_ROZN>100</PRICE_ROZN>")
                                                  .arg(qnt)}));
        ASSERT_EQ(runDesk().imported, 1);
    };
    // The ledger is free balance + reserved + quantity sold in checks with STATE_CHECK 3, minus
    // QNT received. A result of 0 means nothing is lost or counted twice.
    const auto ledger = [this] {
        return db
            .scalar("select cast(L.QNT_BALANCE + L.QNT_RESERVED + coalesce((select sum(C.QNT_SALE) from TBL_CHECK_LINES C"
                    " join TBL_CHECK K on K.ID = C.CHECK_ID where K.STATE_CHECK = 3 and C.PRIHOD_DOC_TOVAR = L.ID), 0)"
                    " - L.QNT as double precision) from TBL_PRIHOD_DOC_LINES L where L.ID = 710001")
            .toDouble();
    };
    importQnt(10);
    // Sell 3 and hold 2.
    db.execute({"insert into TBL_CHECK (ID, STATE_CHECK, CONNECTION_ID) values (9101, 2, 0)",
                "insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE) values (9101, 710001, 100, 3)",
                "update TBL_CHECK set STATE_CHECK = 3 where ID = 9101", "insert into TBL_CHECK (ID, STATE_CHECK, CONNECTION_ID) values (9102, 2, 0)",
                "insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE) values (9102, 710001, 100, 2)"});
    // Of 10 received, 3 are sold in the check moved to STATE_CHECK 3 and 2 are held in check 9102,
    // still in state 2, leaving 5 free.
    EXPECT_DOUBLE_EQ(db.scalar("select cast(QNT_BALANCE as double precision) from TBL_PRIHOD_DOC_LINES where ID = 710001").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(ledger(), 0.0);
    // 14 moves the free balance by +4 to 9 and 7 by −7 to 2. The second 7 changes nothing, so it
    // must leave the balance at 2.
    for (const int qnt : {14, 7, 7}) {
        importQnt(qnt);
        EXPECT_DOUBLE_EQ(ledger(), 0.0) << qnt;
        EXPECT_DOUBLE_EQ(db.scalar("select cast(QNT_BALANCE as double precision) from TBL_PRIHOD_DOC_LINES where ID = 710001").toDouble(), qnt - 5.0) << qnt;
    }
    // Re-imports update the existing line rather than adding rows.
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC_LINES where PRIHOD_DOC_ID = 61").toInt(), 1);
}

// The bad file fails on the second line's GDATE after its first line and name 7301 were written.
// The test shows that nothing of that file remains while the other file is still imported.
TEST_F(ImportFixture, FailedFileIsRolledBackWholeAndTheRunGoesOn)
{
    // The second line's date fails after the first line and the names were written.
    writeFile("nakl_a_bad.xml", invoiceFile("101", "<ID>71</ID><DATA_DOC>01.02.2026</DATA_DOC>",
                                            {"<TRADE_NAME_ID>7301</TRADE_NAME_ID><TRADE_NAME>Первый</TRADE_NAME><ID>720001</ID><QNT>1</QNT>",
                                             "<TRADE_NAME_ID>7302</TRADE_NAME_ID><ID>720002</ID><QNT>1</QNT><GDATE>завтра</GDATE>"}));
    writeFile("nakl_b_good.xml",
              invoiceFile("101", "<ID>72</ID><DATA_DOC>01.02.2026</DATA_DOC>", {"<TRADE_NAME_ID>7303</TRADE_NAME_ID><ID>720003</ID><QNT>1</QNT>"}));
    const invoice::RunResult result = runDesk();
    EXPECT_EQ(result.imported, 1);
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_EQ(result.failures[0].fileName, "nakl_a_bad.xml");
    EXPECT_EQ(folderFiles(), QStringList{"nakl_a_bad.xml"});
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC where ID = 71").toInt(), 0);
    // Neither trade name of the failed file remains, including 7301 whose write came before the
    // failure.
    EXPECT_EQ(db.scalar("select count(*) from TBL_TRADE_NAME where SERVER_ID in (7301, 7302)").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC_LINES where ID = 720003").toInt(), 1);
}

TEST_F(ImportFixture, UndeletableFileIsReportedOnceAndSkippedAfterwards)
{
    copyFixtures({"nakl_good.xml"});
    invoice::RunResult first, second;
    {
        // LockedPath holds the file undeletable only within this scope. Where it cannot, the test
        // is skipped rather than failed.
        const LockedPath lock(folder.filePath("nakl_good.xml"));
        if (!lock.locked())
            GTEST_SKIP() << "no way to make a file undeletable here";
        // The first run stores the document and then cannot delete the file, which is reported as
        // a failure. The second run skips the file without importing or reporting it.
        first = runDesk();
        second = runDesk();
    }
    EXPECT_EQ(first.imported, 1);
    ASSERT_EQ(first.failures.size(), 1);
    EXPECT_EQ(first.failures[0].fileName, "nakl_good.xml");
    EXPECT_EQ(second.imported, 0);
    EXPECT_TRUE(second.failures.isEmpty());
    EXPECT_EQ(folderFiles(), QStringList{"nakl_good.xml"});
    // Document 5001 has a single row, so the skipped second run did not store it again.
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC where ID = 5001").toInt(), 1);
}

TEST_F(ImportFixture, RefusedFileIsReportedAndKept)
{
    // The inline DTD declares an entity that ID uses, so the file is refused rather than read with
    // the entity expanded.
    writeFile("nakl_dtd.xml", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"x\">]><r PointID=\"101\">"
                              "<Заголовок><ID>&a;</ID></Заголовок><Строки/></r>");
    const invoice::RunResult result = runDesk();
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_EQ(result.failures[0].fileName, "nakl_dtd.xml");
    EXPECT_EQ(folderFiles(), QStringList{"nakl_dtd.xml"});
}

// KvironSync's variant: no closed period, only lines with a trade-name id, the maker only
// with its id, whole-number ids, no recount.
TEST_F(ImportFixture, SyncPolicy)
{
    writeFile("nakl_sync.xml",
              invoiceFile("101", "<ID>81</ID><DATA_DOC>01.01.2000</DATA_DOC>",
                          {"<TRADE_NAME_ID>7401</TRADE_NAME_ID><TRADE_NAME>Валидол</TRADE_NAME><FABR_NAME_ID>0</FABR_NAME_ID>"
                           "<FABR_NAME>Нет</FABR_NAME><ID>730001</ID><QNT>1</QNT>",
                           "<TRADE_NAME_ID>0</TRADE_NAME_ID><TRADE_NAME>Ноль</TRADE_NAME><ID>730002</ID><QNT>1</QNT>",
                           "<TRADE_NAME>Без id</TRADE_NAME><ID>730003</ID><QNT>1</QNT>", "<TRADE_NAME_ID>abc</TRADE_NAME_ID><ID>730004</ID><QNT>1</QNT>"}));
    // A sync run triggers no recount, which is checked through the recount counter below.
    const invoice::RunResult result = importer.run(folder.path(), invoice::ImportPolicy::sync("101"));
    EXPECT_EQ(result.imported, 1);
    EXPECT_TRUE(folderFiles().isEmpty());
    EXPECT_EQ(recounts, 0);
    EXPECT_EQ(db.rows("select ID, TRADE_NAME_ID, FABR_NAME_ID from TBL_PRIHOD_DOC_LINES where PRIHOD_DOC_ID = 81"), (QList<QVariantList>{{730001, 7401, 0}}));
    // With FABR_NAME_ID 0, the maker name Нет is not stored, because the sync policy takes a maker
    // only with its id.
    EXPECT_EQ(db.scalar("select count(*) from TBL_FABR_NAME where FABR_NAME = 'Нет'").toInt(), 0);
}

// The file is read as a stream in two passes: a header after the lines is found all the same.
TEST_F(ImportFixture, HeaderAfterTheLines)
{
    // The header comes after the lines, yet both lines must get PRIHOD_DOC_ID 91 and the document
    // its date.
    writeFile("nakl_late.xml", sys::toWindows1251(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><Накладная PointID=\"101\"><Строки>"
                                                                 "<Строка><TRADE_NAME_ID>7501</TRADE_NAME_ID><ID>740001</ID><QNT>3</QNT></Строка>"
                                                                 "<Строка><TRADE_NAME_ID>7502</TRADE_NAME_ID><ID>740002</ID><QNT>4</QNT></Строка></Строки>"
                                                                 "<Заголовок><ID>91</ID><DATA_DOC>01.02.2026</DATA_DOC></Заголовок></Накладная>")));
    EXPECT_EQ(runDesk().imported, 1);
    EXPECT_EQ(db.rows("select ID, PRIHOD_DOC_ID, cast(QNT as integer) from TBL_PRIHOD_DOC_LINES where ID in (740001, 740002)"
                      " order by ID"),
              (QList<QVariantList>{{740001, 91, 3}, {740002, 91, 4}}));
    EXPECT_EQ(db.scalar("select DATA_DOC from TBL_PRIHOD_DOC where ID = 91").toDate(), QDate(2026, 2, 1));
}

}
