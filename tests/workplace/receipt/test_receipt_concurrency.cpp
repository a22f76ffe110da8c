// Two cashiers on one batch: the reservation's update conflict is retried, then
// reported in Russian.
#include "ReceiptFixture.h"
#include "data/receipt/ReceiptDbErrors.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/dbtest/TestDatabase.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace receipttest;

namespace {

class ReceiptConcurrency : public ReceiptScreen
{
protected:
    // Another workstation changes stock line 1001 `rounds` times, each change held
    // uncommitted for holdMs and the next one taken at once.
    void holdBatch(int rounds, int holdMs)
    {
        ready = false;
        other = std::thread([this, rounds, holdMs] {
            fb::Attachment second(dbtest::client());
            second.connect(db.options());
            fb::Transaction tr(second);
            for (int round = 0; round < rounds; ++round) {
                fb::Statement lock(second, tr, QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT = QNT where ID = 1001"));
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

TEST_F(ReceiptConcurrency, LastingConflictIsReportedInRussian)
{
    addStock({1001, "Анальгин", 100, 10});
    holdBatch(12, 250);
    check->AddStockLine(1001, 1);
    other.join();
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().text, receipt_errors::concurrentChangeText());
    EXPECT_DOUBLE_EQ(reserved(1001), 0);
    check->AddStockLine(1001, 1); // free again
    EXPECT_DOUBLE_EQ(reserved(1001), 1);
}

} // namespace
