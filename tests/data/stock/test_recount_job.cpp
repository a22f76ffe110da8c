// The recount job without a window: the balances recomputed, the progress reported,
// the snapshot rebuilt after it, the long-task guard held.
#include "data/stock/RecountJob.h"
#include "platform/db/Error.h"
#include "platform/sys/LongTaskGuard.h"
#include "tests/data/stock/fixture/StockFixture.h"

#include <gtest/gtest.h>
#include <utility>

using stocktest::StockDatabase;
using stocktest::StockLineSeed;

namespace {

// The job's snapshot callback records whether the job still counts itself busy, then refills the
// snapshot through fillTr.
class RecountJobTest : public ::testing::Test
{
protected:
    // `lines` stock lines; the first has 2 of its 5 packs reserved by no receipt.
    void seed(int lines)
    {
        QList<StockLineSeed> seeds;
        for (int id = 1; id <= lines; ++id) {
            StockLineSeed s;
            s.id = id;
            s.tradeName = QStringLiteral("Товар %1").arg(id);
            s.qntBalance = id == 1 ? 3 : 1;
            s.qntReserved = id == 1 ? 2 : 0;
            seeds << s;
        }
        db.addStockLines(seeds);
        // fillTr is started here and kept open, because the job's snapshot callback later fills
        // through this same transaction.
        fillTr.start();
        StockDatabase::fillAssortiment(db.attachment(), fillTr);
    }
    QVariant scalar(const QString &sql)
    {
        fb::Transaction tr(db.attachment());
        fb::Statement st(db.attachment(), tr, sql, fb::Statement::Parameters::None);
        const QVariant v = st.executeScalar();
        tr.commit();
        return v;
    }

    StockDatabase db;
    // Declared after db and before job: members are built in declaration order, both use db's
    // attachment, and job's callback uses fillTr.
    fb::Transaction fillTr{db.attachment()};
    QStringList steps;
    stock::RecountJob job{db.attachment(), [this] {
                              steps << QStringLiteral("fill busy=%1").arg(job.isBusy());
                              StockDatabase::fillAssortiment(db.attachment(), fillTr);
                          }};
};

TEST_F(RecountJobTest, BalancesRecomputedWithProgressThenTheSnapshotRebuilt)
{
    // With 61 lines the reports are expected at 30 and 60 of 61, followed by a closing {0, 0}.
    seed(61);
    QList<std::pair<int, int>> progress;
    job.setProgress([&](int position, int count) { progress.append({position, count}); });
    QObject::connect(&job, &stock::RecountJob::started, [this] { steps << QStringLiteral("started guard=%1").arg(LongTaskGuard::isRunning()); });
    QObject::connect(&job, &stock::RecountJob::rebuilding, [this] { steps << "rebuilding"; });
    QObject::connect(&job, &stock::RecountJob::rebuilt, [this] { steps << QStringLiteral("rebuilt busy=%1").arg(job.isBusy()); });

    EXPECT_EQ(job.run(), QString());
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{30, 61}, {60, 61}, {0, 0}}));
    // The order pins the sequence: the guard is held when started fires, rebuilding precedes the
    // fill, the fill still sees the job busy, and rebuilt fires after busy is cleared.
    EXPECT_EQ(steps, (QStringList{"started guard=1", "rebuilding", "fill busy=1", "rebuilt busy=0"}));
    EXPECT_FALSE(job.isBusy());
    EXPECT_FALSE(LongTaskGuard::isRunning());
    EXPECT_DOUBLE_EQ(scalar("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 1").toDouble(), 5);
    EXPECT_DOUBLE_EQ(scalar("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 1").toDouble(), 0);
    EXPECT_DOUBLE_EQ(scalar("select QNT_BALANCE from TBL_ASSORTIMENT where ID = 1").toDouble(), 5); // rebuilt after it
}

TEST_F(RecountJobTest, NothingWhileAnotherLongTaskRuns)
{
    seed(1);
    int started = 0;
    QObject::connect(&job, &stock::RecountJob::started, [&started] { ++started; });
    {
        // While another guard is held, run answers empty without starting, signalling or
        // recounting, so the balance stays at 3.
        LongTaskGuard other;
        EXPECT_EQ(job.run(), QString());
    }
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_DOUBLE_EQ(scalar("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 1").toDouble(), 3);
}

// The first failure is the answer, after the lists were read again; the next run
// starts clean.
TEST_F(RecountJobTest, FailuresAreAnsweredAfterTheRebuild)
{
    seed(1);
    int rebuilt = 0;
    QObject::connect(&job, &stock::RecountJob::rebuilt, [&] {
        ++rebuilt;
        // Each run's rebuilt handler adds a failure. The first run answers with the fill's earlier
        // error instead, and the second run, whose fill succeeds, answers with this one.
        job.addFailure(QStringLiteral("список"));
    });
    // The default fill is kept so it can be restored for the second run.
    const stock::RecountJob::SnapshotFill fill = job.snapshotFill();
    job.setSnapshotFill([] { throw fb::Error(QStringLiteral("сбой пересборки")); });
    EXPECT_EQ(job.run(), QStringLiteral("сбой пересборки"));
    EXPECT_EQ(rebuilt, 1);
    EXPECT_FALSE(job.isBusy());
    EXPECT_FALSE(LongTaskGuard::isRunning());
    // The recount is kept even though the rebuild threw.
    EXPECT_DOUBLE_EQ(scalar("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 1").toDouble(), 5);

    job.setSnapshotFill(fill);
    EXPECT_EQ(job.run(), QStringLiteral("список"));
    EXPECT_EQ(rebuilt, 2);
}

} // namespace
