// Deleting an incoming document whose lines were sold: the sold lines pointed to
// other stock lines, then the document deleted, on a real database.
#include "data/docs/PositionsToChange.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <gtest/gtest.h>

namespace {

class Positions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.execute({QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (1, 1, 'Анальгин')"),
                    QStringLiteral("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (1, 1, 'Завод')"),
                    QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (1, '1', current_date)"),
                    QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (2, '2', current_date)"), stockLine(11, 1, 10, 5),
                    stockLine(21, 2, 10, 7), stockLine(22, 2, 10, 7),
                    // A closed receipt with a discount, and a held one, both on the first document.
                    QStringLiteral("insert into TBL_CHECK (ID, USER_ID) values (100, 1)"),
                    QStringLiteral("insert into TBL_CHECK_LINES (ID, CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, "
                                   "DISCOUNT_PROC) values (1000, 100, 11, 12, 3, 50)"),
                    QStringLiteral("update TBL_CHECK set STATE_CHECK = 3, NUM_KKM = '' where ID = 100"),
                    QStringLiteral("insert into TBL_CHECK (ID, USER_ID) values (101, 1)"),
                    QStringLiteral("insert into TBL_CHECK_LINES (ID, CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, "
                                   "DISCOUNT_PROC) values (1001, 101, 11, 12, 2, 0)"),
                    QStringLiteral("update TBL_CHECK set STATE_CHECK = 2 where ID = 101")});
    }
    // Every stock line uses trade name 1, maker 1, retail price 12 and FASOVKA 1; only the id,
    // document, quantity and distributor price vary.
    static QString stockLine(int id, int doc, double qnt, double priceDistr)
    {
        return QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, "
                              "PRICE_DISTR, PRICE_ROZN, FASOVKA) values (%1, %2, 1, 1, %3, %4, 12, 1)")
            .arg(id)
            .arg(doc)
            .arg(qnt)
            .arg(priceDistr);
    }
    // Counts every incoming document; SetUp leaves two.
    int docs() { return db.scalar(QStringLiteral("select count(*) from TBL_PRIHOD_DOC")).toInt(); }
    // Returns "stockLineId/PRICE_WITH_DISCOUNT/DISCOUNT_SUM" for one receipt line. Section 0 tells
    // which stock line the sale points to, and sections from 1 onward hold the money part.
    QString saleOf(int lineId)
    {
        return db
            .scalar(QStringLiteral("select PRIHOD_DOC_TOVAR || '/' || PRICE_WITH_DISCOUNT || '/' || DISCOUNT_SUM "
                                   "from TBL_CHECK_LINES where ID = %1")
                        .arg(lineId))
            .toString();
    }
    // Free + reserved + sold in closed receipts + held = received, for every stock line.
    int brokenStockLines()
    {
        return db
            .scalar(QStringLiteral("select count(*) from TBL_PRIHOD_DOC_LINES L where L.QNT <> L.QNT_BALANCE + coalesce(L.QNT_RESERVED, 0) + "
                                   "coalesce((select sum(CL.QNT_SALE) from TBL_CHECK_LINES CL join TBL_CHECK C on C.ID = CL.CHECK_ID "
                                   "where CL.PRIHOD_DOC_TOVAR = L.ID and C.STATE_CHECK = 3), 0)"))
            .toInt();
    }
    // Free and reserved quantity as the database formats them, such as "7.0000/0.0000".
    QString balances(int id)
    {
        return db.scalar(QStringLiteral("select QNT_BALANCE || '/' || QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = %1").arg(id)).toString();
    }

    // Members initialise in declaration order, so the database exists before the transaction and
    // PositionsToChange take its attachment. positions does its work in tr, which the tests commit
    // before checking what was deleted.
    dbtest::TestDatabase db = schematest::templateCopy();
    fb::Transaction tr{db.attachment()};
    PositionsToChange positions{db.attachment(), tr};
};

} // namespace

TEST_F(Positions, FilledWithEverySoldLineOfTheDocument)
{
    positions.fill(1);
    EXPECT_EQ(positions.filledDocId(), 1);
    ASSERT_EQ(positions.rows().size(), 2);
    const PositionToChange &closed = positions.rows().at(0).salesId == 1000 ? positions.rows().at(0) : positions.rows().at(1);
    EXPECT_EQ(closed.checkId, 100);
    EXPECT_EQ(closed.tradeName, QStringLiteral("Анальгин"));
    EXPECT_EQ(closed.fabrName, QStringLiteral("Завод"));
    EXPECT_EQ(closed.prihodDocTovar, 11);
    positions.fill(2);
    EXPECT_TRUE(positions.rows().isEmpty());
}

TEST_F(Positions, RefusesWithoutAReplacementOrWithTheSameLine)
{
    positions.fill(1);
    positions.setNewPrihodId(0, 21);
    EXPECT_EQ(positions.deleteDocument(), PositionsToChange::Outcome::NoReplacement);
    positions.setNewPrihodId(1, 11);
    EXPECT_EQ(positions.deleteDocument(), PositionsToChange::Outcome::SameLine);
    EXPECT_EQ(docs(), 2);
    EXPECT_EQ(saleOf(1000).section('/', 0, 0), "11");
    EXPECT_EQ(saleOf(1001).section('/', 0, 0), "11");
}

TEST_F(Positions, RepointsTheSalesAndDeletesTheFilledDocument)
{
    // Choosing a replacement line also fills in that line's trade name and maker for the row.
    positions.fill(1);
    positions.setNewPrihodId(0, 21);
    positions.setNewPrihodId(1, 22);
    EXPECT_EQ(positions.rows().at(0).newTradeName, QStringLiteral("Анальгин"));
    EXPECT_EQ(positions.rows().at(0).newFabrName, QStringLiteral("Завод"));
    const QString closedBefore = saleOf(1000);
    EXPECT_EQ(positions.deleteDocument(), PositionsToChange::Outcome::Deleted);
    // The deletion happens inside tr; the checks below come after the commit.
    tr.commit();
    EXPECT_EQ(docs(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_PRIHOD_DOC where ID = 2")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_PRIHOD_DOC_LINES where ID = 11")).toInt(), 0);
    // The closed receipt's line keeps its price and discount on the new stock line.
    EXPECT_EQ(saleOf(1000).section('/', 1), closedBefore.section('/', 1));
    EXPECT_EQ(saleOf(1000).section('/', 0, 0), "21");
    EXPECT_EQ(saleOf(1001).section('/', 0, 0), "22");
    EXPECT_EQ(positions.filledDocId(), 0);

    // The recount then puts the sales on the new lines.
    EXPECT_GT(db.scalar(QStringLiteral("select count(*) from RECALC_BALANCE")).toInt(), 0);
    EXPECT_EQ(balances(21), "7.0000/0.0000");
    EXPECT_EQ(balances(22), "8.0000/2.0000");
    EXPECT_EQ(brokenStockLines(), 0);
}

// The replacement points into the document itself: the deletion is refused, the
// re-pointings done before it are committed, and the error reaches the caller.
TEST_F(Positions, RefusedDeletionKeepsTheRepointings)
{
    db.execute(stockLine(12, 1, 10, 5));
    positions.fill(1);
    positions.setNewPrihodId(0, 12);
    positions.setNewPrihodId(1, 12);
    EXPECT_THROW(positions.deleteDocument(), fb::Error);
    tr.commit();
    EXPECT_EQ(docs(), 2);
    EXPECT_EQ(saleOf(1000).section('/', 0, 0), "12");
    EXPECT_EQ(saleOf(1001).section('/', 0, 0), "12");
}
