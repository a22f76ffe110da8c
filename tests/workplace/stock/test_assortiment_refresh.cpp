/*
 * Tests of how the stock screen's list follows database changes. A change event refreshes single
 * rows through the changedRowsTimer, a search reads the shared TBL_ASSORTIMENT snapshot, and a
 * recount rebuilds it under LongTaskGuard. The fixture counts rebuilds in fills and runs
 * duringFill inside one, which lets tests act mid-rebuild. Further tests cover the stock value
 * totals, expiry colouring, error reporting after a failed rebuild, reopening after a reconnect
 * and the stockValueText format.
 */
#include "tests/workplace/stock/StockScreenFixture.h"
#include "platform/sys/LongTaskGuard.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// Processes events until `done` holds or two seconds pass.
bool waitFor(const std::function<bool()> &done)
{
    // Each round pumps events for up to 20 ms and sleeps 5 ms; the last check after the loop lets
    // a condition met exactly at expiry still count.
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

} // namespace

TEST_F(StockScreenTest, ChangeCommittedByAnotherAttachmentRefreshesThatRow)
{
    open({line(1, "Аспирин", 5, 100), line(2, "Бинт", 5, 200)});
    // Registers the event listener so commits from another attachment reach the form; it is
    // stopped at the end of the test.
    form->AssortimentEvents.start();
    const auto before = form->list().rows();

    // A second attachment on the same client and options, so the update is committed by another
    // connection.
    fb::Attachment other(db.attachment().client());
    other.connect(db.database().options());
    stocktest::StockDatabase::exec(other, "update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = 123.45 where ID = 2");
    auto refreshed = [&] { return listed(2, "PRICE_ROZN").toDouble() == 123.45; };
    if (!waitFor(refreshed)) {
        // An event posted while the listener registers counts into its first report,
        // which only gives the starting counts; any later event brings the change.
        stocktest::StockDatabase::exec(other, "update TBL_PRIHOD_DOC_LINES set SERIES_TOVAR = 'S2' where ID = 2");
        EXPECT_TRUE(waitFor(refreshed));
    }
    // Row 1 compares equal to its value before the event: only the changed row is refreshed.
    EXPECT_EQ(form->list().rows()[form->list().rowOfId(1)], before[form->list().rowOfId(1)]);
    form->AssortimentEvents.stop();
}

// One snapshot for every workstation: what another attachment commits (a new line, a
// sale, a line sold out, a rename) is what this screen's next search lists, without a
// rebuild here; a line sold out while listed shows what is left when its row refreshes.
TEST_F(StockScreenTest, ChangesOfAnotherAttachmentAreInTheNextSearchWithoutARebuild)
{
    open({line(1, "Аспирин", 5, 100), line(2, "Бинт", 5, 200)});
    fb::Attachment other(db.attachment().client());
    other.connect(db.database().options());
    stocktest::StockDatabase::exec(other, "update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 0 where ID = 2");
    // The alert is called directly; the row sold out by the other attachment refreshes to a
    // balance of 0.
    form->AssortimentEventsEventAlert("UPDATE_ASSORTIMENT");
    EXPECT_TRUE(waitFor([&] { return listed(2, "QNT_BALANCE").toDouble() == 0.0; }));

    stocktest::StockDatabase::exec(other, "insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_ROZN)"
                                          " select 3, 1, TRADE_NAME_ID, 4, 55 from TBL_PRIHOD_DOC_LINES where ID = 1");
    stocktest::StockDatabase::exec(other, "update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = 123.45 where ID = 1");
    stocktest::StockDatabase::exec(other, "update TBL_TRADE_NAME set TRADE_NAME = 'Аспирин С'"
                                          " where SERVER_ID = (select TRADE_NAME_ID from TBL_PRIHOD_DOC_LINES where ID = 1)");
    form->TimerFindTimer();
    QList<int> ids = listedIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{1, 3}));
    EXPECT_EQ(listed(1, "PRICE_ROZN").toDouble(), 123.45);
    EXPECT_EQ(listed(3, "TRADE_NAME").toString(), QStringLiteral("Аспирин С"));
    EXPECT_EQ(fills, 0);
}

// The answer runs after what is already queued, and a burst of events is answered by
// one read that brings every change.
TEST_F(StockScreenTest, BurstOfChangeEventsIsAnsweredOnceAfterTheQueuedWork)
{
    open({line(1, "Аспирин", 5, 100), line(2, "Бинт", 5, 200), line(3, "Вата", 5, 300)});
    // The timer is found by its object name; the spy counts how many answers it gives.
    auto *timer = form->findChild<QTimer *>("changedRowsTimer");
    ASSERT_NE(timer, nullptr);
    QSignalSpy answers(timer, &QTimer::timeout);
    for (int id = 1; id <= 3; ++id) {
        stocktest::StockDatabase::exec(db.attachment(),
                                       QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = %1 where ID = %2").arg(id * 10 + 1).arg(id));
        form->AssortimentEventsEventAlert("UPDATE_ASSORTIMENT");
    }
    // Right after three alerts row 1 still shows 100, since the answer waits for the timer instead
    // of running inside the alert.
    EXPECT_EQ(listed(1, "PRICE_ROZN").toDouble(), 100.0);
    EXPECT_TRUE(waitFor([&] { return !timer->isActive(); }));
    QCoreApplication::processEvents();
    // One timeout answers all three events and brings prices 11, 21 and 31.
    EXPECT_EQ(answers.count(), 1);
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(listed(id, "PRICE_ROZN").toDouble(), id * 10 + 1) << id;
}

TEST_F(StockScreenTest, NewStockLineAppearsAfterARebuild)
{
    open({line(1, "Аспирин")});
    db.addStockLine(line(5, "Новый", 2));
    // The listed rows do not change until the next search reads the snapshot.
    EXPECT_EQ(listedIds(), QList<int>{1});
    // The shared snapshot holds the new line at once: the next search lists it.
    form->TimerFindTimer();
    EXPECT_EQ(listedIds(), (QList<int>{1, 5}));
    // UPDATE_ALL_ASSORTIMENT changes nothing.
    form->AssortimentEventsEventAlert("UPDATE_ALL_ASSORTIMENT");
    form->TimerFindTimer();
    EXPECT_EQ(listedIds(), (QList<int>{1, 5}));

    // The recount runs with a progress bar; it does one fill and leaves the bar at 0 of 0, the
    // busy flag cleared and the guard released.
    QProgressBar bar;
    form->links().progressBar = &bar;
    form->btnRecalcAssortimentClick();
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(listedIds(), (QList<int>{1, 5}));
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.maximum(), 0);
    EXPECT_FALSE(form->RecountBusy());
    EXPECT_FALSE(LongTaskGuard::isRunning());
}

TEST_F(StockScreenTest, EventsAndRecountsDuringARecountChangeNothing)
{
    open({line(1, "Аспирин", 5, 100)});
    // Runs inside the rebuild. The event leaves the list at 100, and the nested recount is
    // refused; only after the rebuild does the row show 55, with fills still 1.
    duringFill = [this] {
        EXPECT_TRUE(form->RecountBusy());
        stocktest::StockDatabase::exec(db.attachment(), "update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = 55 where ID = 1");
        form->AssortimentEventsEventAlert("UPDATE_ASSORTIMENT");
        EXPECT_EQ(listed(1, "PRICE_ROZN").toDouble(), 100.0);
        // The shared snapshot follows the write at once; the list waits for the rebuild.
        EXPECT_EQ(scalar("select PRICE_ROZN from TBL_ASSORTIMENT where ID = 1").toDouble(), 55.0);
        form->btnRecalcAssortimentClick(); // refused by the long-task guard
    };
    form->btnRecalcAssortimentClick();
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(listed(1, "PRICE_ROZN").toDouble(), 55.0); // the rebuild took it
}

TEST_F(StockScreenTest, RecountIsRefusedWhileAnotherLongTaskRuns)
{
    open({line(1, "Аспирин")});
    {
        // A guard held elsewhere for the scope makes the recount refuse, so no fill runs.
        LongTaskGuard other;
        form->btnRecalcAssortimentClick();
    }
    EXPECT_EQ(fills, 0);
}

TEST_F(StockScreenTest, StockValueTotalsOfTheSnapshot)
{
    stocktest::StockLineSeed a = line(1, "Аспирин", 2, 15.5);
    a.priceDistr = 10;
    stocktest::StockLineSeed huge = line(2, "Бинт", 2000000, 1);
    open({a, huge});
    // 31,00 is 2 × 15.5 and the tooltip's 20,00 is 2 × 10, both with a comma separator. The totals
    // are refreshed every 300000 ms, five minutes.
    EXPECT_EQ(form->lblSumOstat->text(), QStringLiteral("31,00"));
    EXPECT_EQ(form->lblSumOstat->toolTip(), QStringLiteral("20,00"));
    EXPECT_TRUE(form->TimerSum->isActive());
    EXPECT_EQ(form->TimerSum->interval(), 300000);
}

TEST_F(StockScreenTest, ExpiryColourOfTheRows)
{
    // With the clock fixed at noon on 2024-06-15, an expiry five months ahead or already past
    // gives a foreground colour. One a year ahead, or no date at all, gives none.
    sys::ScopedFake<ui::ClockSlot, ui::FakeClock> clock(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
    const struct
    {
        int id;
        QDate gdate;
        bool red;
    } cases[] = {
        {1, QDate(2024, 11, 15), true}, // five months
        {2, QDate(2025, 6, 15), false},
        {3, QDate(2021, 6, 15), true}, // expired three years ago
        {4, QDate(), false},
    };
    QList<stocktest::StockLineSeed> seeds;
    for (const auto &c : cases) {
        seeds << line(c.id, "Товар");
        seeds.last().gdate = c.gdate;
    }
    open(seeds);
    for (const auto &c : cases) {
        const QModelIndex cell = form->list().index(form->list().rowOfId(c.id), 0);
        EXPECT_EQ(form->list().data(cell, Qt::ForegroundRole).isValid(), c.red) << c.id;
    }
}

TEST_F(StockScreenTest, FailedRebuildIsReportedAfterTheListIsBack)
{
    open({line(1, "Аспирин"), line(2, "Бинт")});
    selectId(2);
    // The rebuild throws fb::Error. The guard is still released, both rows are listed again, the
    // selection stays on id 2 and the error's text is shown with an error icon.
    duringFill = [] { throw fb::Error(QStringLiteral("сбой пересборки")); };
    form->btnRecalcAssortimentClick();
    EXPECT_FALSE(form->RecountBusy());
    EXPECT_FALSE(LongTaskGuard::isRunning());
    EXPECT_EQ(listedIds(), (QList<int>{1, 2}));
    EXPECT_EQ(form->list().value(form->DBGridEh1->currentSourceRow(), "ID").toInt(), 2);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("сбой пересборки")));
    EXPECT_EQ(messages.shown[0].icon, ui::Icon::Error);
}

TEST_F(StockScreenTest, ListReopensAtTheFirstShowAfterALogin)
{
    open({line(1, "Аспирин")});
    form->hide();
    // The list is hidden, the attachment reconnected and the snapshot refilled; the next show
    // reopens the list with id 1 and shows no error message.
    form->FormHide();
    db.attachment().disconnect();
    db.attachment().connect(db.database().options());
    fb::Transaction tr(db.attachment());
    stocktest::StockDatabase::fillAssortiment(db.attachment(), tr);
    form->show();
    form->FormShow();
    EXPECT_EQ(listedIds(), QList<int>{1});
    EXPECT_TRUE(messages.shown.isEmpty());
}

namespace {

// "%.2f": the workstation's decimal separator and no digit grouping.
TEST(StockValue, TwoDecimalsWithoutGrouping)
{
    // The separator is a comma and there is no grouping; -1000.004 rounds to -1000,00.
    EXPECT_EQ(desk::stockValueText(1234567.5), QStringLiteral("1234567,50"));
    EXPECT_EQ(desk::stockValueText(0), QStringLiteral("0,00"));
    EXPECT_EQ(desk::stockValueText(-1000.004), QStringLiteral("-1000,00"));
}

}
