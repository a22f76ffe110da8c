// Two cashiers on one batch: the reservation's update conflict is retried, then
// reported in Russian; a row held longer is waited for a bounded time; the free
// balance another till reserved meanwhile caps the quantity.
#include "tests/workplace/receipt/ReceiptFixture.h"
#include "data/receipt/HeldReceipts.h"
#include "data/receipt/ReceiptDbErrors.h"
#include "data/receipt/ReceiptLocks.h"
#include "platform/grid/DataGrid.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/dbtest/TestDatabase.h"

#include <QElapsedTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace receipttest;

namespace {

class ReceiptConcurrency : public ReceiptScreen
{
protected:
    // Another workstation changes stock line `stockLineId` `rounds` times, each change
    // held uncommitted for holdMs and the next one taken at once.
    void holdBatch(int rounds, int holdMs, int stockLineId = 1001)
    {
        ready = false;
        other = std::thread([this, rounds, holdMs, stockLineId] {
            fb::Attachment second(dbtest::client());
            second.connect(db.options());
            fb::Transaction tr(second);
            for (int round = 0; round < rounds; ++round) {
                fb::Statement lock(second, tr, QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT = QNT where ID = %1").arg(stockLineId));
                lock.execute();
                ready = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                tr.commitRetaining();
            }
            tr.commit();
        });
        while (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void TearDown() override
    {
        if (other.joinable())
            other.join();
        ReceiptScreen::TearDown();
    }

    std::atomic<bool> ready{false};
    std::thread other;
};

TEST_F(ReceiptConcurrency, ShortConflictIsRetried)
{
    addStock({1001, "Анальгин", 100, 10});
    holdBatch(1, 300);
    check->AddStockLine(1001, 1);
    other.join();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(lineCount(check->Tag), 1);
    EXPECT_DOUBLE_EQ(reserved(1001), 1);
}

// The line written after the retry is shown once, and the row's totals count it once.
TEST_F(ReceiptConcurrency, RetriedLineIsShownOnceWithItsTotals)
{
    addStock({1001, "Анальгин", 100, 10});
    addStock({1002, "Аспирин", 50, 10});
    check->AddStockLine(1002, 1);
    holdBatch(1, 300);
    check->AddStockLine(1001, 2);
    other.join();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(check->SQLCheckLines.rowCount(), 2);
    EXPECT_EQ(lineCount(check->Tag), 2);
    EXPECT_EQ(check->totals().beforeDiscount, 25000);
    EXPECT_DOUBLE_EQ(checkField("SUM_CHECK", check->Tag).toDouble(), 250);
    EXPECT_EQ(checkField("POSITIONS_IN_CHECK", check->Tag).toInt(), 2);
}

TEST_F(ReceiptConcurrency, LastingConflictIsReportedInRussian)
{
    addStock({1001, "Анальгин", 100, 10});
    holdBatch(12, 250);
    check->AddStockLine(1001, 1);
    other.join();
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().text, receipterrors::concurrentChangeText());
    EXPECT_DOUBLE_EQ(reserved(1001), 0);
    check->AddStockLine(1001, 1); // free again
    EXPECT_DOUBLE_EQ(reserved(1001), 1);
}

// Another workstation holds a stock line for 6 s: each write that needs it gives up
// within the lock time-out with the retry message, and leaves nothing half-done.
TEST_F(ReceiptConcurrency, ARowHeldElsewhereIsWaitedForABoundedTime)
{
    addDiscountRule(10);
    addStock({1001, "Анальгин", 100, 10});
    addStock({1002, "Но-шпа", 50, 10});
    addStock({1003, "Аспирин", 20, 10});
    check->AddStockLine(1001, 1);
    check->AddStockLine(1002, 1);
    const int id = check->Tag;
    const auto discounts = [this, id] {
        return db.scalar(QStringLiteral("select sum(DISCOUNT_PROC) from TBL_CHECK_LINES where CHECK_ID = %1").arg(id)).toDouble();
    };
    struct Case
    {
        const char *name;
        int heldLine;
        std::function<void()> action;
    };
    const Case cases[] = {
        {"a new line", 1003, [this] { check->AddStockLine(1003, 1); }},
        {"one more of a line", 1002, [this] { check->AddStockLine(1002, 1); }},
        {"a discount on every line", 1002, [this] { check->findChild<QToolButton *>("btnDiscount1000")->click(); }},
        {"the payment", 1002, [this] { check->btnPay->click(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        holdBatch(1, 6000, c.heldLine);
        messages.shown.clear();
        QElapsedTimer clock;
        clock.start();
        c.action();
        EXPECT_LT(clock.elapsed(), (receipterrors::kLockTimeoutSeconds + 2) * 1000);
        other.join();
        ASSERT_FALSE(messages.shown.isEmpty());
        EXPECT_EQ(messages.shown.last().text, receipterrors::concurrentChangeText());
        EXPECT_EQ(check->Tag, id);
        EXPECT_EQ(lineCount(id), 2);
        EXPECT_EQ(check->SQLCheckLines.rowCount(), 2);
        EXPECT_DOUBLE_EQ(reserved(1001), 1);
        EXPECT_DOUBLE_EQ(reserved(1002), 1);
        EXPECT_DOUBLE_EQ(reserved(1003), 0);
        EXPECT_DOUBLE_EQ(discounts(), 0);
        EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 1);
        for (const ui::Message &message : messages.shown)
            EXPECT_FALSE(message.text.startsWith("Чек:")); // nothing printed
    }
    // Free again: the payment goes through, printed once.
    messages.shown.clear();
    check->btnPay->click();
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
}

// Another till reserves the stock between this till's scan and its insert: the
// quantity is capped in the step that reserves, and the free balance never goes
// below zero, on either screen.
TEST_F(ReceiptConcurrency, StockReservedElsewhereCapsTheQuantity)
{
    struct Case
    {
        const char *name;
        double inReceipt;  // already on this till's receipt
        double takenThere; // reserved by the other till after this screen read the line
        double scanned;
        double expected; // on this till's receipt afterwards
        bool refused;
    };
    const Case cases[] = {
        {"the last pack taken", 0, 10, 1, 0, true},
        {"part left", 0, 8, 3, 2, false},
        {"one more of a line, none left", 1, 9, 1, 1, true},
        {"one more of a line, one left", 1, 8, 2, 2, false},
    };
    int stockLineId = 2000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++stockLineId;
        addStock({stockLineId, QStringLiteral("Товар %1").arg(stockLineId), 100, 10});
        makeScreen();
        if (c.inReceipt > 0)
            check->AddStockLine(stockLineId, c.inReceipt);
        {
            fb::Attachment second(dbtest::client());
            second.connect(db.options());
            TfrmCheck there(second);
            CheckLinks links;
            links.settings = [this] { return settings; };
            links.user = [this] { return user; };
            there.setLinks(std::move(links));
            there.FormShow();
            there.AddStockLine(stockLineId, c.takenThere);
            ASSERT_EQ(there.SQLCheckLines.rowCount(), 1);
            messages.shown.clear();

            check->AddStockLine(stockLineId, c.scanned);
            EXPECT_GE(balance(stockLineId), 0);
            EXPECT_EQ(messages.texts().contains(receipt::noFreeBalanceText()), c.refused) << messages.texts().join("|").toStdString();
            const int row = check->SQLCheckLines.find(QStringLiteral("PRIHOD_DOC_TOVAR"), stockLineId);
            const double onReceipt = row < 0 ? 0 : check->SQLCheckLines.value(row, QStringLiteral("QNT_SALE")).toDouble();
            EXPECT_DOUBLE_EQ(onReceipt, c.expected);
            EXPECT_DOUBLE_EQ(reserved(stockLineId), c.takenThere + c.expected);
            there.FormShow(); // the other screen reads the line again
            EXPECT_GE(there.SQLCheckLines.value(0, QStringLiteral("QNT_BALANCE")).toDouble(), 0);
        }
    }
}

// A receipt another workstation took over (recalled from the held list) takes no line
// from this screen: nothing is written or reserved, the cashier is told, the screen
// lets go of it.
TEST_F(ReceiptConcurrency, LineForAReceiptTakenElsewhereWritesNothing)
{
    addStock({1001, "Анальгин", 100, 10});
    addStock({1002, "Аспирин", 50, 10});
    check->AddStockLine(1001, 1);
    const int id = check->Tag;
    ASSERT_GT(id, 0);
    fb::Attachment second(dbtest::client());
    second.connect(db.options());
    ASSERT_TRUE(heldreceipts::recallReceipt(second, id));
    messages.shown.clear();
    check->AddStockLine(1002, 1);
    EXPECT_TRUE(messages.texts().contains(receipt::receiptTakenText(id))) << messages.texts().join("|").toStdString();
    EXPECT_EQ(lineCount(id), 1);
    EXPECT_DOUBLE_EQ(reserved(1002), 0);
    EXPECT_EQ(check->Tag, 0);
    EXPECT_EQ(check->SQLCheckLines.rowCount(), 0);
}

} // namespace
