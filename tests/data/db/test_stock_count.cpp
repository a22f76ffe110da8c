/*
 * Tests the stock-count close (END_INVENTARIZATION) and the balance recount (RECALC_BALANCE)
 * against the fixture's database. In the StockCount tests, startCount opens list 1 and records it
 * in CUR_INVENTARIZATION, sheet rows are then added and counted, and close runs the procedure.
 * Each test then checks the receipts, incoming documents and stock lines the close wrote. The
 * Recount tests read RECALC_BALANCE and check which stock-line balances it rewrites, given the
 * value in RECALC_IN_PROCESS. A successful close resets CUR_INVENTARIZATION to 0, and a failed one
 * leaves it at the list id.
 */
#include "tests/data/db/RulesFixture.h"

#include <random>

namespace {

class StockCount : public RulesFixture
{
protected:
    // Inserts the list row and points CUR_INVENTARIZATION at it; the default id 1 is the value
    // FailingCloseChangesNothing expects to survive a failed close.
    void startCount(int id = 1)
    {
        exec(QStringLiteral("insert into TBL_INVENTARIZATION_LIST (ID, TYPE_LIST_TOVARS) values (%1, 1)").arg(id));
        setSequence(QStringLiteral("CUR_INVENTARIZATION"), id);
    }
    // A sheet row names only its stock line; SheetRowDefaults shows the current balance and retail
    // price are then filled in from that line.
    void addSheetRow(int stock) { exec(QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR) values (%1)").arg(stock)); }
    // qnt is spliced in as text, so fractional counts pass through unchanged; every sheet row of
    // that stock line receives the same count.
    void count(int stock, const QString &qnt)
    {
        exec(QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = %1 where PRIHOD_DOC_TOVAR = %2").arg(qnt).arg(stock));
    }
    // The second procedure argument is always 1 here; the write-off basis reappears as TYPE_PAY of
    // the write-off receipt, as the 3 in ClosingPostsShortagesAndSurpluses shows.
    void close(int writeOffBasis = 3) { exec(QStringLiteral("execute procedure END_INVENTARIZATION(%1, 1)").arg(writeOffBasis)); }
    // Free + reserved of every stock line of a trade name.
    QString bookBalance(int tradeNameId)
    {
        return text(QStringLiteral("select sum(QNT_BALANCE + QNT_RESERVED) from TBL_PRIHOD_DOC_LINES where TRADE_NAME_ID = %1").arg(tradeNameId));
    }
    // Everything a stock-count close may touch.
    QStringList state()
    {
        // Each snapshot entry is a string, so two snapshots compare with a single EXPECT_EQ: first
        // the row counts and quantity sums of the listed tables, then the current value of each
        // named generator.
        QStringList lines;
        const char *const queries[] = {
            "select count(*) || '/' || coalesce(sum(REAL_BALANCE), 0) from TBL_INVENTARIZATION",
            "select count(*) from TBL_INVENTARIZATION_ARHIVE",
            "select count(*) || '/' || coalesce(sum(QNT_BALANCE), 0) || '/' || coalesce(sum(QNT_RESERVED), 0)"
            " || '/' || coalesce(sum(QNT_INV), 0) from TBL_PRIHOD_DOC_LINES",
            "select count(*) from TBL_PRIHOD_DOC",
            "select count(*) from TBL_CHECK",
            "select count(*) from TBL_CHECK_LINES",
        };
        for (const char *query : queries)
            lines.append(text(QString::fromLatin1(query)));
        for (const char *name :
             {"CUR_INVENTARIZATION", "RECALC_IN_PROCESS", "GEN_TBL_CHECK_ID", "GEN_TBL_CHECK_LINES_ID", "GEN_TBL_PRIHOD_DOC_ID", "GEN_TBL_PRIHOD_DOC_LINES_ID"})
            lines.append(QString::fromLatin1(name) + '=' + QString::number(sequence(QString::fromLatin1(name))));
        return lines;
    }
};

}

TEST_F(StockCount, SheetRowDefaults)
{
    addStock(1, "7");
    exec(QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR) values (0)"));
    exec(QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR, CUR_BALANCE, REAL_BALANCE, EAN13) values (0, 0, 2.5, '460123456789')"));
    addSheetRow(1);
    const QList<QVariantList> rows =
        db.rows(QStringLiteral("select CUR_BALANCE || '/' || REAL_BALANCE, EAN13, PRICE_ROZN from TBL_INVENTARIZATION order by ID"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0].toString(), "0.0000/0.0000");
    EXPECT_EQ(rows[1][0].toString(), "0.0000/2.5000");
    EXPECT_EQ(rows[1][1].toString(), "4601234567893");
    EXPECT_EQ(rows[2][0].toString(), "7.0000/0.0000");
    EXPECT_EQ(rows[2][2].toString(), "12.00");
}

TEST_F(StockCount, ClosingPostsShortagesAndSurpluses)
{
    addStock(1, "10");
    addStock(2, "5");
    startCount();
    addSheetRow(1);
    addSheetRow(2);
    exec(QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR, TRADE_NAME_ID, FABR_NAME_ID, REAL_BALANCE, PRICE_ROZN)"
                        " values (0, 50, 1, 3, 5)"));
    count(1, "7");
    count(2, "8");
    close();

    EXPECT_EQ(sequence(QStringLiteral("CUR_INVENTARIZATION")), 0);
    EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_INVENTARIZATION")), 0);
    EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_INVENTARIZATION_ARHIVE where INV_ID = 1")), 3);
    // Shortage: a closed write-off of 3 packs.
    EXPECT_EQ(text(QStringLiteral("select STATE_CHECK || '/' || TYPE_PAY || '/' || POSITIONS_IN_CHECK || '/' || SUM_CHECK"
                                  " from TBL_CHECK")),
              "3/3/1/36.00");
    EXPECT_EQ(balances(1), "7.0000/0.0000");
    // Surpluses: one document with a negative id, 3 more of line 2 and 3 found.
    EXPECT_EQ(text(QStringLiteral("select DISTRIB_NAME || '/' || SUM_ROZN from TBL_PRIHOD_DOC where ID < 0")), "Оприходование/51.00");
    EXPECT_EQ(bookBalance(2), "8.0000");
    EXPECT_EQ(bookBalance(50), "3.0000");
    EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_PRIHOD_DOC_LINES where ID < 0")), 2);
}

TEST_F(StockCount, EmptyCountMakesAnEmptySurplusDocument)
{
    // The count equals the book balance, so no write-off receipt appears, yet a surplus document
    // with sum 0.00 is still created.
    addStock(1, "4");
    startCount();
    addSheetRow(1);
    count(1, "4");
    close(0);
    EXPECT_EQ(text(QStringLiteral("select count(*) || '/' || sum(SUM_ROZN) from TBL_PRIHOD_DOC where ID < 0")), "1/0.00");
    EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_CHECK")), 0);
    EXPECT_EQ(sequence(QStringLiteral("CUR_INVENTARIZATION")), 0);
}

// After sales the surplus is counted minus the present book balance, so the books
// end at the counted quantity.
TEST_F(StockCount, SurplusAfterSalesBringsTheBooksToTheCount)
{
    addStock(1, "10");
    const int sale = newReceipt();
    addLine(sale, 1, "4");
    setState(sale, 3);
    startCount();
    addSheetRow(1);
    count(1, "12");
    close();
    // The sale of 4 leaves a book balance of 6, so a surplus of 6 is posted and the books end at
    // the counted 12.
    EXPECT_EQ(bookBalance(1), "12.0000");
}

TEST_F(StockCount, FailingCloseChangesNothing)
{
    // The loop below tells the cases apart by the first letter of their names; both close with
    // write-off basis 3.
    const struct
    {
        const char *name;
        int writeOffBasis;
    } cases[] = {{"write-off line of a deleted stock line", 3}, {"surplus with a negative price", 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's sheet and list so startCount can reuse id 1.
        exec(QStringLiteral("delete from TBL_INVENTARIZATION"));
        exec(QStringLiteral("delete from TBL_INVENTARIZATION_LIST"));
        addStock(1, "10");
        addStock(2, "2");
        startCount();
        addSheetRow(1);
        count(1, "6");
        if (c.name[0] == 'w') {
            addSheetRow(2);
            count(2, "0");
            exec(QStringLiteral("delete from TBL_PRIHOD_DOC_LINES where ID = 2"));
        } else {
            // Surplus case: a found row with price -1.
            exec(QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR, REAL_BALANCE, PRICE_ROZN) values (0, 1, -1)"));
        }
        // Sets the generator to 0 before the snapshot; 0 is the value under which RECALC_BALANCE
        // recounts (see LockHeldElsewhereStopsTheRecount).
        setSequence(QStringLiteral("RECALC_IN_PROCESS"), 0);
        const QStringList before = state();
        close(c.writeOffBasis);
        // Every snapshot string must match, and the count stays open under id 1.
        EXPECT_EQ(state(), before);
        EXPECT_EQ(sequence(QStringLiteral("CUR_INVENTARIZATION")), 1);
        // Removes receipts and stock lines so the next case's addStock starts without stock lines.
        exec(QStringLiteral("delete from TBL_CHECK"));
        exec(QStringLiteral("delete from TBL_PRIHOD_DOC_LINES"));
    }
}

TEST_F(StockCount, SalesAfterCountingLowerTheCountedQuantity)
{
    addStock(1, "10");
    startCount();
    addSheetRow(1);
    // A count of 9 is saved an hour before the sale; closing a sale of 2 afterwards brings it down
    // to 7.
    exec(QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = 9, DT_SAVED = dateadd(-1 hour to current_timestamp)"));
    exec(QStringLiteral("update TBL_INVENTARIZATION set DT_SAVED = dateadd(-1 hour to current_timestamp)"));
    const int sale = newReceipt();
    addLine(sale, 1, "2");
    setState(sale, 3);
    EXPECT_EQ(text(QStringLiteral("select REAL_BALANCE from TBL_INVENTARIZATION")), "7.0000");
}

using Recount = RulesFixture;

TEST_F(Recount, LockHeldElsewhereStopsTheRecount)
{
    addStock(1, "10");
    addStock(2, "10");
    // Moves both lines' free balance to 3, away from the received 10, so the recount has something
    // to restore.
    exec(QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 3"));
    // With 999999 in RECALC_IN_PROCESS, the recount returns no rows, leaves the generator
    // unchanged and leaves the balances at 3.
    setSequence(QStringLiteral("RECALC_IN_PROCESS"), 999999);
    EXPECT_EQ(integer(QStringLiteral("select count(*) from RECALC_BALANCE")), 0);
    EXPECT_EQ(sequence(QStringLiteral("RECALC_IN_PROCESS")), 999999);
    EXPECT_EQ(balances(1), "3.0000/0.0000");

    // With 0, the recount reports both lines, restores 10 free, and leaves the generator back at
    // 0.
    setSequence(QStringLiteral("RECALC_IN_PROCESS"), 0);
    EXPECT_EQ(integer(QStringLiteral("select count(*) from RECALC_BALANCE")), 2);
    EXPECT_EQ(sequence(QStringLiteral("RECALC_IN_PROCESS")), 0);
    EXPECT_EQ(balances(1), "10.0000/0.0000");
}

// Lines whose balances stand are not written (nor their triggers fired).
TEST_F(Recount, WritesOnlyTheLinesWhoseBalancesChange)
{
    for (int stock = 1; stock <= 3; ++stock)
        addStock(stock, "10");
    const int held = newReceipt(2);
    addLine(held, 3, "4");
    EXPECT_EQ(integer(QStringLiteral("select count(*) from RECALC_BALANCE")), 3);
    // The counting trigger is created after that first recount, so only later updates of stock
    // lines are counted.
    exec(QStringLiteral("create sequence TEST_LINE_UPDATES"));
    exec(QStringLiteral("create trigger TEST_COUNT_LINE_UPDATES for TBL_PRIHOD_DOC_LINES after update as"
                        " declare n bigint; begin n = gen_id(TEST_LINE_UPDATES, 1); end"));
    exec(QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 3 where ID = 2"));
    setSequence(QStringLiteral("TEST_LINE_UPDATES"), 0);

    EXPECT_EQ(integer(QStringLiteral("select count(*) from RECALC_BALANCE")), 3);
    EXPECT_EQ(sequence(QStringLiteral("TEST_LINE_UPDATES")), 1);
    EXPECT_EQ(balances(1), "10.0000/0.0000");
    EXPECT_EQ(balances(2), "10.0000/0.0000");
    EXPECT_EQ(balances(3), "6.0000/4.0000");
    // A second recount with nothing to correct writes no line, so the counter stays at 1.
    EXPECT_EQ(integer(QStringLiteral("select count(*) from RECALC_BALANCE")), 3);
    EXPECT_EQ(sequence(QStringLiteral("TEST_LINE_UPDATES")), 1);
}

TEST_F(Recount, HeldReceiptsWithoutDateStayReserved)
{
    addStock(1, "10");
    // The receipt is created in state 2 with no closing date; the recount keeps its 3 reserved,
    // giving 7 free and 3 reserved.
    const int held = newReceipt(2);
    addLine(held, 1, "3");
    EXPECT_EQ(integer(QStringLiteral("select count(*) from RECALC_BALANCE")), 1);
    EXPECT_EQ(balances(1), "7.0000/3.0000");
}

// An outgoing document is closed without a date and the recount runs right after.
TEST_F(Recount, UndatedClosedDocumentStaysSold)
{
    addStock(1, "10");
    const int shipped = newReceipt();
    addLine(shipped, 1, "4");
    // Sets state 3 directly instead of through setState, so the receipt closes without a date.
    exec(QStringLiteral("update TBL_CHECK set STATE_CHECK = 3 where ID = %1").arg(shipped));
    EXPECT_EQ(balances(1), "6.0000/0.0000");
    // The recount must keep the 4 as sold, not return them to free stock.
    EXPECT_EQ(integer(QStringLiteral("select count(*) from RECALC_BALANCE")), 1);
    EXPECT_EQ(balances(1), "6.0000/0.0000");
}

// free + reserved + sold = received, whatever happens to the receipts.
TEST_F(Recount, BalancesNeverDrift)
{
    const int stockLines = 4;
    for (int i = 1; i <= stockLines; ++i)
        addStock(i, "50");
    // A fixed seed, so a failing step can be replayed with the same sequence of operations.
    std::mt19937 random(20261215);
    // Returns an index from 0 to n-1.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto receiptsIn = [&](const QString &states) {
        QList<int> ids;
        for (const QVariantList &row : db.rows(QStringLiteral("select ID from TBL_CHECK where STATE_CHECK in (%1)").arg(states)))
            ids.append(row[0].toInt());
        return ids;
    };
    // Counts stock lines where free plus reserved plus the quantity on state-3 receipt lines
    // differs from QNT; this must be 0 after every step.
    const QString drift = QStringLiteral("select count(*) from TBL_PRIHOD_DOC_LINES P where P.QNT_BALANCE + P.QNT_RESERVED + coalesce((select sum(L.QNT_SALE)"
                                         " from TBL_CHECK_LINES L join TBL_CHECK C on C.ID = L.CHECK_ID where C.STATE_CHECK = 3"
                                         " and L.PRIHOD_DOC_TOVAR = P.ID), 0) <> P.QNT");
    for (int step = 0; step < 120; ++step) {
        // Eight operations; 7 falls to the default case, a recount.
        const int op = pick(8);
        QList<int> candidates;
        switch (op) {
        case 0: {
            const int receipt = newReceipt();
            // One line of 1 to 3 packs and one of 0.5 pack on random stock lines, so fractional
            // and repeated lines occur.
            addLine(receipt, 1 + pick(stockLines), QString::number(1 + pick(3)));
            addLine(receipt, 1 + pick(stockLines), QStringLiteral("0.5"));
            break;
        }
        case 1:
            candidates = receiptsIn(QStringLiteral("1"));
            if (!candidates.isEmpty())
                setState(candidates[pick(int(candidates.size()))], 2);
            break;
        case 2:
            candidates = receiptsIn(QStringLiteral("1, 2"));
            if (candidates.isEmpty())
                break;
            // Half the time the receipt is closed through setState, otherwise closed undated by a
            // direct update.
            if (pick(2) == 0)
                setState(candidates[pick(int(candidates.size()))], 3);
            else // closed undated, as outgoing documents are
                exec(QStringLiteral("update TBL_CHECK set STATE_CHECK = 3 where ID = %1").arg(candidates[pick(int(candidates.size()))]));
            break;
        case 3:
            candidates = receiptsIn(QStringLiteral("3"));
            if (!candidates.isEmpty())
                setState(candidates[pick(int(candidates.size()))], 4);
            break;
        case 4:
            candidates = receiptsIn(QStringLiteral("1, 2, 3, 4"));
            if (!candidates.isEmpty())
                exec(QStringLiteral("delete from TBL_CHECK where ID = %1").arg(candidates[pick(int(candidates.size()))]));
            break;
        case 5:
            candidates = receiptsIn(QStringLiteral("1, 2"));
            if (!candidates.isEmpty())
                exec(QStringLiteral("update TBL_CHECK_LINES set QNT_SALE = QNT_SALE + %1 where CHECK_ID = %2")
                         .arg(1 + pick(2))
                         .arg(candidates[pick(int(candidates.size()))]));
            break;
        case 6:
            candidates = receiptsIn(QStringLiteral("1"));
            if (!candidates.isEmpty())
                exec(QStringLiteral("delete from TBL_CHECK_LINES where ID = (select min(ID) from TBL_CHECK_LINES where CHECK_ID = %1)")
                         .arg(candidates[pick(int(candidates.size()))]));
            break;
        default: integer(QStringLiteral("select count(*) from RECALC_BALANCE")); break;
        }
        // ASSERT stops at the first drift, and the message names the step and the operation.
        ASSERT_EQ(integer(drift), 0) << "after step " << step << ", operation " << op;
    }
}
