/*
 * Exercises the database rules behind receipts and barcodes. These cover how stock balances follow
 * receipt lines and states, how a line's discounted price is computed from settings, that a fiscal
 * receipt cannot be deleted, what is left after a connection ends, and how check digits are
 * completed. Tests use the fixture helpers to add stock, open receipts, add lines and set states,
 * and then read results back as text. In balances(n), the first figure falls and the second rises
 * by a line's quantity, and both are shown with four decimals.
 */
#include "tests/data/db/RulesFixture.h"

#include "platform/db/Error.h"
#include "tests/support/dbtest/TestDatabase.h"

using Receipts = RulesFixture;

TEST_F(Receipts, FirstIdsFollowTheSeededSequences)
{
    addStock(1, "10");
    const int receipt = newReceipt();
    // Fixed ids pin the starting values of the seeded sequences; any change to the seeds shifts
    // both.
    EXPECT_EQ(receipt, 118);
    EXPECT_EQ(addLine(receipt, 1, "1"), 362);
}

TEST_F(Receipts, LinesMoveQuantitiesBetweenFreeAndReserved)
{
    addStock(1, "10");
    const int receipt = newReceipt();
    const int line = addLine(receipt, 1, "2");
    // Taking 2 of 10 gives 8/2. Raising the line to 5 moves 3 more and gives 5/5. Deleting it
    // restores 10/0.
    EXPECT_EQ(balances(1), "8.0000/2.0000");
    exec(QStringLiteral("update TBL_CHECK_LINES set QNT_SALE = 5 where ID = %1").arg(line));
    EXPECT_EQ(balances(1), "5.0000/5.0000");
    exec(QStringLiteral("delete from TBL_CHECK_LINES where ID = %1").arg(line));
    EXPECT_EQ(balances(1), "10.0000/0.0000");
}

TEST_F(Receipts, ClosingReleasesTheReservationOnce)
{
    addStock(1, "10");
    const int receipt = newReceipt();
    addLine(receipt, 1, "5");
    // State 3 removes the reserve without returning it: 5 of 10 leaves 5/0.
    setState(receipt, 3);
    EXPECT_EQ(balances(1), "5.0000/0.0000");
    // A later update of the closed receipt must not act on the reservation again, so the balance
    // stays 5/0.
    exec(QStringLiteral("update TBL_CHECK set SUM_CHECK = 1 where ID = %1").arg(receipt));
    EXPECT_EQ(balances(1), "5.0000/0.0000");
    // Closing is also expected to set the closing time.
    EXPECT_FALSE(db.scalar(QStringLiteral("select DT_CLOSED from TBL_CHECK where ID = %1").arg(receipt)).isNull());
}

namespace {

// The settings are SQL literals written into the parameter row, so 'NULL', '' and non-numeric text
// test how the rules read them. gnvls marks the stock line, and the last two fields are the
// expected price and discount sum with two decimals.
struct PricingCase
{
    const char *name;
    const char *minMarkup;     // value of Min_nacenka, or NULL for no row
    const char *gnvlsDiscount; // value of GNVLP_discount_is_enabled, or NULL for no row
    int gnvls;
    const char *priceDistr;
    const char *discount;
    const char *priceWithDiscount;
    const char *discountSum;
};

// Sale price is 120 throughout. With a 5 floor, 20% gives 96, which is raised to 100 × 1.05 = 105,
// a discount of 15, while 10% gives 108 unchanged. When the floor 118 × 1.05 = 123.9 exceeds 120,
// no discount is given. With no usable mark-up, 30% gives 84, which is raised to the supplier
// price 100, a discount of 20.
const PricingCase kPricing[] = {
    {"floor of the minimum mark-up", "'5'", nullptr, 0, "100", "20", "105.00", "15.00"},
    {"discount above the floor", "'5'", nullptr, 0, "100", "10", "108.00", "12.00"},
    {"vital list without discount", "'5'", "'0'", 1, "100", "10", "120.00", "0.00"},
    {"vital list, key absent", "'5'", nullptr, 1, "100", "10", "108.00", "12.00"},
    {"floor above the sale price is cut", "'5'", nullptr, 0, "118", "10", "120.00", "0.00"},
    {"no settings at all", nullptr, nullptr, 0, "100", "30", "100.00", "20.00"},
    {"empty mark-up reads as 0", "''", nullptr, 0, "100", "30", "100.00", "20.00"},
    {"non-numeric mark-up reads as 0", "'пять'", nullptr, 0, "100", "30", "100.00", "20.00"},
    {"NULL mark-up reads as 0", "NULL", nullptr, 0, "100", "30", "100.00", "20.00"},
    {"non-numeric vital-list key reads as 1", nullptr, "'да'", 1, "0", "10", "108.00", "12.00"},
};

}

TEST_F(Receipts, LinePricing)
{
    int stock = 0;
    for (const PricingCase &c : kPricing) {
        SCOPED_TRACE(c.name);
        // Settings are wiped each round so that a row from the previous case cannot affect the
        // next.
        exec(QStringLiteral("delete from TBL_PROG_PARAMS"));
        if (c.minMarkup)
            setParam(QStringLiteral("Min_nacenka"), QString::fromUtf8(c.minMarkup));
        if (c.gnvlsDiscount)
            setParam(QStringLiteral("GNVLP_discount_is_enabled"), QString::fromUtf8(c.gnvlsDiscount));
        // Each case uses a new stock line id so its balances and lines stay apart from earlier
        // cases.
        addStock(++stock, "10", QString::fromLatin1(c.priceDistr), QStringLiteral("120"), c.gnvls);
        const int line = addLine(newReceipt(), stock, "1");
        // The result is read after updating the discount percent, so the update path must compute
        // both stored values.
        exec(QStringLiteral("update TBL_CHECK_LINES set DISCOUNT_PROC = %1 where ID = %2").arg(c.discount).arg(line));
        EXPECT_EQ(text(QStringLiteral("select PRICE_WITH_DISCOUNT || '/' || DISCOUNT_SUM from TBL_CHECK_LINES where ID = %1").arg(line)),
                  QString::fromLatin1(c.priceWithDiscount) + '/' + QString::fromLatin1(c.discountSum));
    }
}

TEST_F(Receipts, ReturnMovesTheLinesToANewHeldReceiptAndReservesThem)
{
    addStock(1, "10");
    const int receipt = newReceipt();
    addLine(receipt, 1, "3");
    exec(QStringLiteral("update TBL_CHECK set SUM_CHECK = 36, POSITIONS_IN_CHECK = 1 where ID = %1").arg(receipt));
    setState(receipt, 3);
    ASSERT_EQ(balances(1), "7.0000/0.0000");

    // State 4 empties the closed receipt. Its line moves to one new receipt in state 2 that keeps
    // the sum 36, has client id 7 and no date, and reserves the 3 units again, so 7/0 becomes 7/3.
    setState(receipt, 4);
    EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_CHECK_LINES where CHECK_ID = %1").arg(receipt)), 0);
    const QList<QVariantList> held = db.rows(QStringLiteral("select ID, SUM_CHECK, CLIENT_ID, DT_CHECK from TBL_CHECK where STATE_CHECK = 2"));
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0][1].toString(), "36.00");
    EXPECT_EQ(held[0][2].toInt(), 7);
    EXPECT_TRUE(held[0][3].isNull());
    EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_CHECK_LINES where CHECK_ID = %1").arg(held[0][0].toInt())), 1);
    EXPECT_EQ(balances(1), "7.0000/3.0000");
}

TEST_F(Receipts, FiscalReceiptCannotBeDeleted)
{
    addStock(1, "10");
    const int receipt = newReceipt();
    addLine(receipt, 1, "2");
    exec(QStringLiteral("update TBL_CHECK set NUM_KKM = '0001' where ID = %1").arg(receipt));
    // The delete must throw. The rule's message is then matched, and the line and its 8/2 balance
    // must remain.
    try {
        exec(QStringLiteral("delete from TBL_CHECK where ID = %1").arg(receipt));
        FAIL() << "deleted";
    } catch (const fb::Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Чек пробит на ККМ, требуется операция возврата"))) << error.message().toStdString();
    }
    EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_CHECK_LINES where CHECK_ID = %1").arg(receipt)), 1);
    EXPECT_EQ(balances(1), "8.0000/2.0000");
}

namespace {

struct DeletionCase
{
    int state;
    const char *after;
};

}

// A deleted document gives back what its state held: reserved below 3, sold in 3.
TEST_F(Receipts, DeletionGivesBackWhatTheReceiptHeld)
{
    // Every state, closed included, is expected to bring the balance back to 10/0.
    const DeletionCase cases[] = {{1, "10.0000/0.0000"}, {2, "10.0000/0.0000"}, {3, "10.0000/0.0000"}};
    int stock = 0;
    for (const DeletionCase &c : cases) {
        SCOPED_TRACE(c.state);
        addStock(++stock, "10");
        const int receipt = newReceipt();
        addLine(receipt, stock, "4");
        if (c.state > 1)
            setState(receipt, c.state);
        exec(QStringLiteral("delete from TBL_CHECK where ID = %1").arg(receipt));
        EXPECT_EQ(balances(stock), c.after);
    }
}

TEST_F(Receipts, EndingConnectionDropsItsOpenReceipts)
{
    addStock(1, "10");
    {
        // Another attachment commits one receipt in state 1 and one in state 2, each with a line
        // of 2 from stock 1, giving 6/4.
        fb::Attachment other(dbtest::client());
        other.connect(db.options());
        fb::Transaction tr(other);
        for (int state : {1, 2}) {
            fb::Statement receipt(other, tr, QStringLiteral("insert into TBL_CHECK (STATE_CHECK) values (:S) returning ID"));
            receipt.setParam(QStringLiteral("S"), state);
            const int id = receipt.executeScalar().toInt();
            fb::Statement line(other, tr,
                               QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE)"
                                              " values (:C, 1, 12, 2)"));
            line.setParam(QStringLiteral("C"), id);
            line.execute();
        }
        tr.commit();
        ASSERT_EQ(balances(1), "6.0000/4.0000");
        other.disconnect();
    }
    // After the disconnect the state-1 receipt must be gone with its reserve, back to 8/2, while
    // the state-2 receipt stays.
    EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_CHECK where STATE_CHECK = 1")), 0);
    EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_CHECK where STATE_CHECK = 2")), 1);
    EXPECT_EQ(balances(1), "8.0000/2.0000");
}

using Barcodes = RulesFixture;

TEST_F(Barcodes, CheckDigitIsCompletedOrCorrected)
{
    // Twelve or seven digits get a check digit appended. A wrong last digit is replaced and
    // reported as not good, and non-digit or short input is returned unchanged. For 460123456789,
    // weights 1,3,… give a sum of 117, so the digit is (10 − 7) mod 10 = 3.
    const struct
    {
        const char *input;
        const char *result;
        int good;
    } cases[] = {
        {"460123456789", "4601234567893", 1},
        {"4601234567893", "4601234567893", 1},
        {"4601234567890", "4601234567893", 0},
        {"46012345678A", "46012345678A", 0},
        {"123", "123", 0},
        {"9638507", "96385074", 1},
        {"96385074", "96385074", 1},
        {"96385071", "96385074", 0},
        {"4006381333931", "4006381333931", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(text(QStringLiteral("select RESULT || '/' || IS_GOOD_EAN13 from CHECK_EAN13('%1')").arg(c.input)),
                  QString::fromLatin1(c.result) + '/' + QString::number(c.good));
    }
    // A null input gives a null result.
    EXPECT_TRUE(db.scalar(QStringLiteral("select RESULT from CHECK_EAN13(NULL)")).isNull());
}

TEST_F(Barcodes, StockLinesGetTheirCheckDigit)
{
    exec(QStringLiteral("insert into TBL_PRIHOD_DOC (ID) values (1)"));
    // The stock-line rule completes a 12-digit barcode with the same digit CHECK_EAN13 gives.
    exec(QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, QNT, EAN13) values (1, 1, 1, '460123456789')"));
    EXPECT_EQ(text(QStringLiteral("select EAN13 from TBL_PRIHOD_DOC_LINES where ID = 1")), "4601234567893");
}
