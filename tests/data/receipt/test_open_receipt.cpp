// The open receipt without a window: each cashier action leaves its lines and the
// row's totals committed together, and a receipt another workstation took over
// takes no change from this one, whichever of the two acts first.
#include "data/receipt/HeldReceipts.h"
#include "data/receipt/OpenReceipt.h"
#include "data/receipt/ReceiptLocks.h"
#include "platform/db/Attachment.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

using receipt::OpenReceipt;

// Each line's quantity times price is rounded to two decimals before summing, so SUM_CHECK is
// compared with the total of the rounded lines; two units at 50 give 100.00.
const QString kSumLines = QStringLiteral("sum(cast(QNT_SALE * PRICE_SALE as numeric(15,2)))");
// Per line, the undiscounted amount minus the discounted amount, each rounded first; one unit at
// 100 with a discounted price of 90 adds 10.00.
const QString kDiscountOfLines = QStringLiteral("sum(cast(QNT_SALE * PRICE_SALE as numeric(15,2)) - cast(QNT_SALE * PRICE_WITH_DISCOUNT as numeric(15,2)))");

// What an open receipt reported.
struct Reports
{
    // The lambdas capture this, so the counts land in this object for as long as it is used.
    explicit Reports(OpenReceipt &receipt)
    {
        QObject::connect(&receipt, &OpenReceipt::refused, [this](const QString &text) { refusals << text; });
        QObject::connect(&receipt, &OpenReceipt::failedWith, [this](const QString &text) { errors << text; });
        QObject::connect(&receipt, &OpenReceipt::receiptTaken, [this](int checkId) { taken << checkId; });
        QObject::connect(&receipt, &OpenReceipt::totalsChanged, [this] { ++totals; });
    }
    // Assigning a default Reports overwrites only the lists and the counter, while the connections
    // made in the constructor keep writing into this same object.
    void clear() { *this = Reports(); }
    QStringList refusals, errors;
    QList<int> taken;
    int totals = 0;

private:
    // Private so that no Reports can be made without a receipt connected; only clear() uses it.
    Reports() = default;
};

class OpenReceiptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Document 9001 and manufacturer 9001 are shared by every stock line; the client with card
        // 777 has a 5 percent discount, which the client steps use.
        db.execute({QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (9001, '1', current_date)"),
                    QStringLiteral("update or insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (9001, 9001, 'Завод')"),
                    QStringLiteral("insert into TBL_DISCOUNT_LIST (IS_ACTIVE_DISOUNT, PROC_DISCOUNT, VALUE_DISCOUNT) values (1, 1, 10)"),
                    QStringLiteral("insert into TBL_CLIENTS (NAME_CLIENT, NUM_CARD, DISCOUNT_PROC) values ('Петров', '777', 5)")});
        // Stock 1001 and 1002 hold ten units each, and 1003 only two, which the capping test
        // relies on.
        addStock(1001, 100, 10);
        addStock(1002, 50, 10);
        addStock(1003, 20, 2);
        // The client's ID is generated, so it is read back as the largest one.
        clientId = db.scalar(QStringLiteral("select max(ID) from TBL_CLIENTS")).toInt();
        here = makeReceipt(db.attachment());
        // here starts on the fixture's own attachment; tests that need a fresh receipt replace it.
        here->openForShow();
    }

    // Arguments are id, price, quantity, but the query takes quantity as %2 and price as %3, so
    // addStock(1003, 20, 2) is 2 units at 20. The same id names both the trade name and the stock
    // line.
    void addStock(int id, int price, int quantity)
    {
        db.execute({QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (%1, %1, 'Товар %1')").arg(id),
                    QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, "
                                   "PRICE_DISTR, PRICE_ROZN, FASOVKA) values (%1, 9001, %1, 9001, %2, 10, %3, 1)")
                        .arg(id)
                        .arg(quantity)
                        .arg(price)});
    }

    // Each receipt gets the same fixed cashier through its user callback.
    std::unique_ptr<OpenReceipt> makeReceipt(fb::Attachment &attachment)
    {
        auto receipt = std::make_unique<OpenReceipt>(attachment);
        receipt->user = [] { return ReceiptUser{1, QStringLiteral("Иванова"), true, true, false}; };
        return receipt;
    }

    // Read by another attachment: what the receipt committed.
    QVariant committed(const QString &sql) { return dbtest::scalar(*other, sql); }
    QVariant rowField(const QString &field, int checkId) { return committed(QStringLiteral("select %1 from TBL_CHECK where ID = %2").arg(field).arg(checkId)); }
    QVariant linesField(const QString &expression, int checkId)
    {
        return committed(QStringLiteral("select %1 from TBL_CHECK_LINES where CHECK_ID = %2").arg(expression).arg(checkId));
    }
    // The quantity reserved on a stock line, as committed.
    double reserved(int stockLineId)
    {
        return committed(QStringLiteral("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = %1").arg(stockLineId)).toDouble();
    }
    // A separate attachment to the same database, so reads through it see only committed data.
    std::unique_ptr<fb::Attachment> connectOther()
    {
        auto attachment = std::make_unique<fb::Attachment>(dbtest::client());
        attachment->connect(db.options());
        return attachment;
    }

    ui::ScopedMessageFake messages;
    dbtest::TestDatabase db = schematest::templateCopy();
    // Initialized after db because connectOther reads db's options; declaring it above db would
    // connect before those options exist.
    std::unique_ptr<fb::Attachment> other = connectOther();
    std::unique_ptr<OpenReceipt> here;
    int clientId = 0;
};

// After every action the row carries the totals of the lines as committed, seen from
// another attachment, and the totals are reported.
TEST_F(OpenReceiptTest, EachActionCommitsItsLinesWithTheirTotals)
{
    // Made once and cleared before each step, so each step's signals are counted alone.
    Reports reports(*here);
    struct Step
    {
        const char *name;
        std::function<void()> action;
    };
    // setPortion takes quantities scaled by kQtyOne, so 3 * kQtyOne is three units;
    // SetDiscount(1000) is a 10 percent discount, as the recall test reads back.
    const Step steps[] = {
        {"a new line", [this] { here->AddStockLine(1001, 1); }},
        {"another line", [this] { here->AddStockLine(1002, 2); }},
        {"one more of a line", [this] { here->AddStockLine(1001, 1); }},
        {"a typed quantity", [this] { here->setPortion(here->lineOfStock(1002), 3 * kQtyOne); }},
        {"the receipt's discount", [this] { here->SetDiscount(1000); }},
        {"a client with a discount", [this] { here->setClient(clientId, QStringLiteral("Петров")); }},
        {"a line deleted", [this] { here->deleteReceiptLine(1001); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        reports.clear();
        step.action();
        EXPECT_TRUE(reports.refusals.isEmpty()) << reports.refusals.join("|").toStdString();
        EXPECT_TRUE(reports.errors.isEmpty()) << reports.errors.join("|").toStdString();
        EXPECT_GT(reports.totals, 0);
        // Tag holds the receipt row's id; 0 means there is no receipt.
        const int id = here->Tag;
        ASSERT_GT(id, 0);
        // These reads go through the other attachment, so they pass only if the step committed its
        // lines and the row's totals together.
        EXPECT_EQ(rowField("POSITIONS_IN_CHECK", id).toInt(), linesField("count(*)", id).toInt());
        EXPECT_DOUBLE_EQ(rowField("SUM_CHECK", id).toDouble(), linesField(kSumLines, id).toDouble());
        EXPECT_DOUBLE_EQ(rowField("SUM_DISCOUNT_CHECK", id).toDouble(), linesField(kDiscountOfLines, id).toDouble());
        EXPECT_EQ(here->totals().positions, here->SQLCheckLines.rowCount());
        // The model's total before discount must equal the committed SUM_CHECK converted by
        // kopecksOf.
        EXPECT_EQ(here->totals().beforeDiscount, kopecksOf(rowField("SUM_CHECK", id)));
    }
    // After the client step the percent is the client's 5, replacing the receipt's 10.
    EXPECT_EQ(rowField("CLIENT_ID", here->Tag).toInt(), clientId);
    EXPECT_DOUBLE_EQ(here->DiscountPercent, 5);
    // 1001 was deleted, so nothing stays reserved for it, and 1002 holds the typed quantity of 3.
    EXPECT_DOUBLE_EQ(reserved(1001), 0);
    EXPECT_DOUBLE_EQ(reserved(1002), 3);
}

// A quantity beyond the free balance is capped at it; a stock line another
// workstation reserved whole is refused, and nothing stays reserved for it here.
TEST_F(OpenReceiptTest, QuantityIsCappedByTheFreeBalance)
{
    Reports reports(*here);
    // Five units asked of a stock line holding two give two, with no refusal.
    here->AddStockLine(1003, 5);
    EXPECT_TRUE(reports.refusals.isEmpty());
    EXPECT_DOUBLE_EQ(linesField("QNT_SALE", here->Tag).toDouble(), 2);
    EXPECT_DOUBLE_EQ(reserved(1003), 2);
    // One more is still capped at 2, so neither the line nor the reservation changes.
    here->AddStockLine(1003, 1);
    EXPECT_DOUBLE_EQ(linesField("QNT_SALE", here->Tag).toDouble(), 2);
    EXPECT_DOUBLE_EQ(reserved(1003), 2);

    // A one-unit stock line that the other workstation reserves whole before this one asks.
    addStock(1004, 10, 1);
    auto second = connectOther();
    std::unique_ptr<OpenReceipt> there = makeReceipt(*second);
    there->openForShow();
    there->AddStockLine(1004, 1);
    reports.clear();
    here->AddStockLine(1004, 1);
    // The refusal leaves no line of 1004 here and only the 1003 line, while the other's
    // reservation of 1 stays.
    EXPECT_EQ(reports.refusals, QStringList{receipt::noFreeBalanceText()});
    EXPECT_EQ(here->lineOfStock(1004), -1);
    EXPECT_EQ(here->SQLCheckLines.rowCount(), 1);
    EXPECT_DOUBLE_EQ(reserved(1004), 1);
}

// Another workstation takes the receipt over (recalls it): every change this one then
// tries writes nothing, is reported as taken, and lets the receipt go; the other
// workstation goes on with it.
TEST_F(OpenReceiptTest, ReceiptTakenElsewhereTakesNoChangeFromHere)
{
    struct Case
    {
        const char *name;
        std::function<void(OpenReceipt &)> action;
    };
    // Every change a cashier can make, each tried on a freshly taken receipt.
    const Case cases[] = {
        {"a new line", [](OpenReceipt &r) { r.AddStockLine(1003, 1); }},
        {"one more of a line", [](OpenReceipt &r) { r.AddStockLine(1001, 1); }},
        {"a typed quantity", [](OpenReceipt &r) { r.setPortion(r.lineOfStock(1001), 2 * kQtyOne); }},
        {"a line deleted", [](OpenReceipt &r) { r.deleteLine(r.lineOfStock(1001)); }},
        {"all lines deleted", [](OpenReceipt &r) { r.deleteAllLines(); }},
        {"the receipt's discount", [](OpenReceipt &r) { r.SetDiscount(1000); }},
        {"a client", [this](OpenReceipt &r) { r.setClient(clientId, QStringLiteral("Петров")); }},
        {"the hold", [](OpenReceipt &r) { EXPECT_FALSE(r.hold()); }},
        {"the hand-off", [](OpenReceipt &r) { EXPECT_FALSE(r.handOff()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new receipt holding one unit of 1001 in each case, so every action meets the same
        // start.
        here = makeReceipt(db.attachment());
        here->openForShow();
        here->AddStockLine(1001, 1);
        const int id = here->Tag;
        ASSERT_GT(id, 0);
        auto second = connectOther();
        std::unique_ptr<OpenReceipt> there = makeReceipt(*second);
        // The other attachment recalls the receipt and its OpenReceipt takes it, which leaves this
        // workstation's copy stale.
        ASSERT_TRUE(heldreceipts::recallReceipt(*second, id));
        there->takeRecalledReceipt(id);
        there->openForShow();

        // Connected after the takeover, so only the action's own signals are counted.
        Reports reports(*here);
        c.action(*here);
        // The action reports the receipt taken once, with its id, and this copy lets it go: Tag 0
        // and no lines shown.
        EXPECT_EQ(reports.taken, QList<int>{id});
        EXPECT_TRUE(reports.refusals.contains(receipt::receiptTakenText(id))) << reports.refusals.join("|").toStdString();
        EXPECT_EQ(here->Tag, 0);
        EXPECT_EQ(here->SQLCheckLines.rowCount(), 0);
        // The database keeps what it held before the action: one line of one unit, no discount,
        // nothing reserved on 1003, state 1 and no client.
        EXPECT_EQ(linesField("count(*)", id).toInt(), 1);
        EXPECT_DOUBLE_EQ(linesField("QNT_SALE", id).toDouble(), 1);
        EXPECT_DOUBLE_EQ(linesField("DISCOUNT_PROC", id).toDouble(), 0);
        EXPECT_DOUBLE_EQ(reserved(1003), 0);
        EXPECT_EQ(rowField("STATE_CHECK", id).toInt(), 1);
        EXPECT_EQ(rowField("CLIENT_ID", id).toInt(), 0);

        // The workstation that took it changes it, with the totals on the row.
        Reports thereReports(*there);
        // The taker's change goes through and lifts the row's position count to 2.
        there->AddStockLine(1002, 1);
        EXPECT_TRUE(thereReports.refusals.isEmpty()) << thereReports.refusals.join("|").toStdString();
        EXPECT_EQ(linesField("count(*)", id).toInt(), 2);
        EXPECT_EQ(rowField("POSITIONS_IN_CHECK", id).toInt(), 2);
        // The taker's lines are deleted and its attachment released before the next case replaces
        // here.
        there->deleteAllLines();
        there.reset();
        second.reset();
    }
}

// A receipt this workstation holds aside and another one recalls: its hold is final
// here, and the recalled receipt carries on there with its lines.
TEST_F(OpenReceiptTest, HeldReceiptIsRecalledElsewhereWithItsLines)
{
    // Two units of 1001 at 100 and one of 1002 at 50.
    here->AddStockLine(1001, 2);
    here->AddStockLine(1002, 1);
    const int id = here->Tag;
    // Holding lets the receipt go here and leaves its row in state 2.
    ASSERT_TRUE(here->hold());
    EXPECT_EQ(here->Tag, 0);
    EXPECT_EQ(here->SQLCheckLines.rowCount(), 0);
    EXPECT_EQ(rowField("STATE_CHECK", id).toInt(), 2);

    auto second = connectOther();
    std::unique_ptr<OpenReceipt> there = makeReceipt(*second);
    ASSERT_TRUE(heldreceipts::recallReceipt(*second, id));
    there->takeRecalledReceipt(id);
    there->openForShow();
    // readReceiptRow loads the row's values into the taker alongside the two lines.
    there->readReceiptRow();
    EXPECT_EQ(there->SQLCheckLines.rowCount(), 2);
    Reports reports(*there);
    there->AddStockLine(1001, 1);
    EXPECT_TRUE(reports.refusals.isEmpty()) << reports.refusals.join("|").toStdString();
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("select QNT_SALE from TBL_CHECK_LINES where CHECK_ID = %1 and PRIHOD_DOC_TOVAR = 1001").arg(id)).toDouble(), 3);
    // Three units of 1001 at 100 plus one of 1002 at 50 give 350, still in two positions.
    EXPECT_DOUBLE_EQ(rowField("SUM_CHECK", id).toDouble(), 350);
    EXPECT_EQ(rowField("POSITIONS_IN_CHECK", id).toInt(), 2);
    EXPECT_DOUBLE_EQ(reserved(1001), 3);

    // The workstation that held it no longer changes it.
    Reports hereReports(*here);
    // Taking the same receipt here again and adding to it is reported as taken, and 1002's
    // reservation stays at the 1 from before the hold.
    here->takeRecalledReceipt(id);
    here->openForShow();
    here->AddStockLine(1002, 1);
    EXPECT_EQ(hereReports.taken, QList<int>{id});
    EXPECT_DOUBLE_EQ(reserved(1002), 1);
}

// A held receipt with the receipt's discount keeps it when recalled, here or on another
// workstation: the row's percent stays and the next line gets it.
TEST_F(OpenReceiptTest, RecalledReceiptKeepsItsDiscount)
{
    // One pass takes the held receipt on this attachment and the other on a second one.
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "recalled elsewhere" : "recalled here");
        here = makeReceipt(db.attachment());
        here->openForShow();
        here->AddStockLine(1001, 1);
        here->SetDiscount(1000);
        const int id = here->Tag;
        // SetDiscount(1000) is stored on the row as 10 percent.
        ASSERT_DOUBLE_EQ(rowField("PROC_DISCOUNT_CHECK", id).toDouble(), 10);
        ASSERT_TRUE(here->hold());

        auto second = connectOther();
        fb::Attachment &attachment = elsewhere ? *second : db.attachment();
        std::unique_ptr<OpenReceipt> taker = makeReceipt(attachment);
        ASSERT_TRUE(heldreceipts::recallReceipt(attachment, id));
        taker->takeRecalledReceipt(id);
        taker->openForShow();
        taker->readReceiptRow();
        EXPECT_DOUBLE_EQ(rowField("PROC_DISCOUNT_CHECK", id).toDouble(), 10);
        taker->AddStockLine(1002, 1);
        EXPECT_DOUBLE_EQ(rowField("PROC_DISCOUNT_CHECK", id).toDouble(), 10);
        // The new line of 1002 gets the row's 10 percent, so the smallest line percent is 10, and
        // the discount total still matches the lines.
        EXPECT_DOUBLE_EQ(linesField("min(DISCOUNT_PROC)", id).toDouble(), 10);
        EXPECT_DOUBLE_EQ(rowField("SUM_DISCOUNT_CHECK", id).toDouble(), linesField(kDiscountOfLines, id).toDouble());
        // Deleting all lines and releasing the attachment give the next pass a clean start.
        taker->deleteAllLines();
        taker.reset();
        second.reset();
    }
}

} // namespace
