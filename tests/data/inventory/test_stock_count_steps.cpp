/*
 * Tests startStockCount and closeStockCount. CountSteps holds trInv, the transaction the sheet
 * work runs in, and started, which receives the new count id. start() passes the id the caller
 * believes is running (shown), the options, the catalogue flag and the step callbacks. running()
 * reads the CUR_INVENTARIZATION generator, which holds the running count's id and 0 when none
 * runs. The tests cover filling from stock, the other sources, spreadsheet retries, rollback on
 * failure, refusals, close results and updating the stored END_INVENTARIZATION procedure.
 */
#include "tests/data/db/RulesFixture.h"

#include "data/db/FinalRules.h"
#include "data/db/SchemaInfo.h"
#include "data/inventory/InventoryHeader.h"
#include "data/inventory/StockCountClose.h"
#include "data/inventory/StockCountStart.h"
#include "platform/db/Error.h"

#include <stdexcept>

namespace {

class CountSteps : public RulesFixture
{
protected:
    fb::Transaction trInv{db.attachment()};

    StockCountStartResult start(const InventoryOptions &options, const StockCountStartSteps &steps = {}, int shown = 0, bool catalogue = false)
    {
        return startStockCount(db.attachment(), trInv, shown, options, catalogue, steps, &started);
    }
    static InventoryOptions from(SheetSource source)
    {
        InventoryOptions o;
        o.source = source;
        return o;
    }
    int sheetRows() { return integer(QStringLiteral("select count(*) from TBL_INVENTARIZATION")); }
    int running() { return int(sequence(QStringLiteral("CUR_INVENTARIZATION"))); }
    // gen_id with a step of 0 reads a generator without changing it.
    qlonglong sequence(const QString &name) { return db.scalar(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(name)).toLongLong(); }
    int started = 0;
};

}

TEST_F(CountSteps, StartFromStockTakesLinesWithFreeOrReservedQuantity)
{
    addStock(1, "2");
    addStock(2, "0");
    addStock(3, "0.5");
    // With the list generator at 6, the new count gets id 7.
    setSequence(QStringLiteral("GEN_TBL_INVENTARIZATION_LIST_ID"), 6);
    InventoryOptions options = from(SheetSource::FromBase);
    options.addIfFind = true;
    QList<int> backups;
    StockCountStartSteps steps;
    // The backup callback sees an empty sheet, so it runs before the fill.
    steps.backup = [&](int id) {
        EXPECT_EQ(sheetRows(), 0); // the backup comes before the fill
        backups.append(id);
    };
    ASSERT_EQ(start(options, steps), StockCountStartResult::Started);
    EXPECT_EQ(started, 7);
    EXPECT_EQ(backups, QList<int>{7});
    EXPECT_EQ(running(), 7);
    EXPECT_EQ(text(QStringLiteral("select list(PRIHOD_DOC_TOVAR || ':' || CUR_BALANCE, ' ') from"
                                  " (select * from TBL_INVENTARIZATION order by PRIHOD_DOC_TOVAR)")),
              "1:2.0000 3:0.5000");
    // The five option columns, concatenated, are compared as one string. getInvParams must read
    // the same options back.
    EXPECT_EQ(text(QStringLiteral("select TYPE_LIST_TOVARS || QNT_TOVARS_ZAPROS || FIND_PRIHOD || ADD_IF_FIND || ADD_FROM_PRIHOD"
                                  " from TBL_INVENTARIZATION_LIST where ID = 7")),
              "10010");
    InventoryHeader header(db.attachment(), trInv);
    EXPECT_EQ(header.getInvParams(7), options);
}

TEST_F(CountSteps, StartOfTheOtherSourcesLeavesTheSheetEmpty)
{
    // Neither of these sources fills the sheet, although stock exists.
    for (SheetSource source : {SheetSource::Empty, SheetSource::FromServer}) {
        SCOPED_TRACE(int(source));
        addStock(int(source), "3");
        ASSERT_EQ(start(from(source)), StockCountStartResult::Started);
        EXPECT_EQ(sheetRows(), 0);
        EXPECT_EQ(running(), started);
        EXPECT_EQ(integer(QStringLiteral("select TYPE_LIST_TOVARS from TBL_INVENTARIZATION_LIST where ID = %1").arg(started)), int(source));
        // Stops the count so the next iteration can start one.
        setSequence(QStringLiteral("CUR_INVENTARIZATION"), 0);
    }
}

TEST_F(CountSteps, SpreadsheetIsTriedUntilItLoads)
{
    QList<int> attempts;
    int waits = 0;
    StockCountStartSteps steps;
    steps.showAttempt = [&](int n) { attempts.append(n); };
    steps.waitBetweenTries = [&] { ++waits; };
    // The sheet rows of the load go into the sheet's own transaction.
    steps.loadSpreadsheet = [&] {
        // The first two attempts fail. Attempts are numbered from 1, and a wait comes only between
        // attempts, so 3 attempts give 2 waits.
        if (attempts.size() < 3)
            return false;
        fb::Statement add(db.attachment(), trInv, QStringLiteral("insert into TBL_INVENTARIZATION (TRADE_NAME_ID, CUR_BALANCE) values (5, 2)"));
        add.execute();
        return true;
    };
    ASSERT_EQ(start(from(SheetSource::FromFile), steps), StockCountStartResult::Started);
    EXPECT_EQ(attempts, (QList<int>{1, 2, 3}));
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(sheetRows(), 1);
    // The FromFile source is stored as list type 0.
    EXPECT_EQ(integer(QStringLiteral("select TYPE_LIST_TOVARS from TBL_INVENTARIZATION_LIST")), 0);
}

TEST_F(CountSteps, SpreadsheetGivesUpAfterTwentyTries)
{
    int tries = 0;
    int waits = 0;
    StockCountStartSteps steps;
    // ++tries == 0 is never true, so every load fails.
    steps.loadSpreadsheet = [&] { return ++tries == 0; };
    steps.waitBetweenTries = [&] { ++waits; };
    EXPECT_EQ(start(from(SheetSource::FromFile), steps), StockCountStartResult::SpreadsheetGaveUp);
    EXPECT_EQ(tries, 20);
    EXPECT_EQ(waits, 19);
    // After giving up, no count runs and no header exists.
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_INVENTARIZATION_LIST")), 0);
}

// A failure at any step leaves no sheet row, no header and no count running.
TEST_F(CountSteps, FailedStartLeavesNothingBehind)
{
    addStock(1, "4");
    // Each iteration makes a different step fail.
    const char *const failAt[] = {"spreadsheet", "catalogue", "backup", "fill"};
    for (const char *step : failAt) {
        SCOPED_TRACE(step);
        const QString at = QString::fromLatin1(step);
        StockCountStartSteps steps;
        const auto failIf = [&](const char *name) {
            if (at == QLatin1String(name))
                throw fb::Error(QStringLiteral("сбой"));
        };
        steps.loadSpreadsheet = [&] {
            // The spreadsheet load writes a row through trInv before it may fail, so the checks
            // below show that this work is rolled back as well.
            fb::Statement add(db.attachment(), trInv, QStringLiteral("insert into TBL_INVENTARIZATION (TRADE_NAME_ID) values (9)"));
            add.execute();
            failIf("spreadsheet");
            return true;
        };
        steps.loadCatalogue = [&] { failIf("catalogue"); };
        steps.backup = [&](int) { failIf("backup"); };
        if (at == QLatin1String("fill"))
            exec(QStringLiteral("create exception TEST_FILL 'fill failed'"));
        if (at == QLatin1String("fill"))
            exec(QStringLiteral("create trigger TEST_FILL_FAIL for TBL_INVENTARIZATION before insert position 200 as"
                                " begin if (new.PRIHOD_DOC_TOVAR = 1) then exception TEST_FILL; end"));
        // Only FromBase runs the fill; the other iterations use FromFile so that the spreadsheet
        // step runs. The catalogue flag is true so that loadCatalogue runs.
        const SheetSource source = at == QLatin1String("fill") ? SheetSource::FromBase : SheetSource::FromFile;
        EXPECT_ANY_THROW(start(from(source), steps, 0, true));
        EXPECT_EQ(sheetRows(), 0);
        EXPECT_EQ(running(), 0);
        EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_INVENTARIZATION_LIST")), 0);
    }
}

TEST_F(CountSteps, StartIsRefusedWhileACountRunsOrTheSheetHoldsRows)
{
    int backups = 0;
    StockCountStartSteps steps;
    steps.backup = [&](int) { ++backups; };
    setSequence(QStringLiteral("CUR_INVENTARIZATION"), 3); // started on another workstation
    EXPECT_EQ(start(from(SheetSource::Empty), steps), StockCountStartResult::CountChanged);
    EXPECT_EQ(running(), 3);
    setSequence(QStringLiteral("CUR_INVENTARIZATION"), 0);
    // Shown id 3 while no count runs is refused as well.
    EXPECT_EQ(start(from(SheetSource::Empty), steps, 3), StockCountStartResult::CountChanged);
    exec(QStringLiteral("insert into TBL_INVENTARIZATION (TRADE_NAME_ID) values (1)"));
    EXPECT_EQ(start(from(SheetSource::Empty), steps), StockCountStartResult::SheetNotEmpty);
    // A refused start takes no backup and starts nothing.
    EXPECT_EQ(backups, 0);
    EXPECT_EQ(running(), 0);
}

TEST_F(CountSteps, CloseWritesOffShortagesAndPostsSurpluses)
{
    addStock(1, "10");
    addStock(2, "5");
    ASSERT_EQ(start(from(SheetSource::FromBase)), StockCountStartResult::Started);
    exec(QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = 7 where PRIHOD_DOC_TOVAR = 1"));
    exec(QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = 8 where PRIHOD_DOC_TOVAR = 2"));
    int backups = 0;
    EXPECT_EQ(closeStockCount(db.attachment(), trInv, started, 3, 1,
                              [&] {
                                  // The backup runs while the count is still running.
                                  EXPECT_EQ(running(), started); // before the procedure
                                  ++backups;
                              }),
              StockCountCloseResult::Closed);
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(sheetRows(), 0);
    const struct
    {
        const char *what;
        const char *query;
        const char *expected;
    } table[] = {
        {"write-off receipt line", "select L.PRIHOD_DOC_TOVAR || '/' || L.QNT_SALE from TBL_CHECK_LINES L", "1/3.0000"},
        {"surplus line (counted - book)", "select QNT from TBL_PRIHOD_DOC_LINES where ID < 0", "3.0000"},
        {"balance of the shortage", "select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 1", "7.0000"},
        {"archive", "select count(*) from TBL_INVENTARIZATION_ARHIVE", "2"},
    };
    for (const auto &row : table)
        EXPECT_EQ(text(QString::fromLatin1(row.query)), QString::fromLatin1(row.expected)) << row.what;
}

TEST_F(CountSteps, CloseOfACountClosedElsewhereIsRefused)
{
    ASSERT_EQ(start(from(SheetSource::Empty)), StockCountStartResult::Started);
    fb::Transaction otherTr(db.attachment());
    // A close through another transaction ends the count first.
    ASSERT_EQ(closeStockCount(db.attachment(), otherTr, started, 0, 1, {}), StockCountCloseResult::Closed);
    int backups = 0;
    // The second close sees the count has changed, takes no backup and posts nothing, so only one
    // document with a negative id exists.
    EXPECT_EQ(closeStockCount(db.attachment(), trInv, started, 0, 1, [&] { ++backups; }), StockCountCloseResult::CountChanged);
    EXPECT_EQ(backups, 0);
    EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_PRIHOD_DOC where ID < 0")), 1);
}

TEST_F(CountSteps, FailingCloseIsReportedAndTheCountKeepsRunning)
{
    addStock(1, "10");
    ASSERT_EQ(start(from(SheetSource::FromBase)), StockCountStartResult::Started);
    // With this extra row, whose price is -1, the close fails.
    exec(QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR, REAL_BALANCE, PRICE_ROZN) values (0, 1, -1)"));
    EXPECT_EQ(closeStockCount(db.attachment(), trInv, started, 3, 1, {}), StockCountCloseResult::Failed);
    EXPECT_EQ(running(), started);
    // The count keeps running, and both rows stay in the sheet.
    EXPECT_EQ(sheetRows(), 2);
}

TEST_F(CountSteps, FailingBackupStopsTheClose)
{
    ASSERT_EQ(start(from(SheetSource::Empty)), StockCountStartResult::Started);
    // The backup's exception passes out of closeStockCount, and the count keeps running.
    EXPECT_ANY_THROW(closeStockCount(db.attachment(), trInv, started, 0, 1, [] { throw fb::Error(QStringLiteral("диск")); }));
    EXPECT_EQ(running(), started);
}

// A database already at the current version whose close ended the running count at
// its start gets the close that ends it as its last step.
TEST_F(CountSteps, DatabaseAtTheCurrentVersionGetsTheCloseThatEndsTheCountLast)
{
    const QString mended = finalrules::definitionOf(QStringLiteral("END_INVENTARIZATION"), 0);
    const QString endLast = QStringLiteral("    DUMMY = GEN_ID(CUR_INVENTARIZATION, -N);\n    END\n");
    const QString lockReset = QStringLiteral("  DUMMY = GEN_ID(RECALC_IN_PROCESS, -LOCK_HOLDER);\n");
    // Each fragment must occur exactly once so that the replacements below change only that spot.
    ASSERT_EQ(mended.count(endLast), 1);
    ASSERT_EQ(mended.count(lockReset), 1);
    QString earlier = mended;
    earlier.replace(endLast, QStringLiteral("    END\n"));
    // The earlier procedure moves the generator reset from the end to before the lock reset.
    earlier.replace(lockReset, QStringLiteral("  DUMMY = GEN_ID(CUR_INVENTARIZATION, -N);\n") + lockReset);
    const QString source =
        QStringLiteral("select cast(RDB$PROCEDURE_SOURCE as varchar(16000)) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'END_INVENTARIZATION'");
    const QString fresh = text(source);
    schemainfo::runDdl(db.attachment(), earlier);
    // Overwrites the database comment so that the stored mark no longer matches mark().
    exec(QStringLiteral("COMMENT ON DATABASE IS 'KvironDesk rules 0000000000000000'"));
    ASSERT_NE(text(source), fresh);

    // Every message is reported as a test failure. The call must restore the current procedure
    // source and store the current mark.
    EXPECT_TRUE(finalrules::applyWhenMissing(db.attachment(), [](const QString &message, const QString &) { ADD_FAILURE() << message.toStdString(); }));
    EXPECT_EQ(text(source), fresh);
    EXPECT_EQ(finalrules::storedMark(db.attachment()), finalrules::mark());
}
