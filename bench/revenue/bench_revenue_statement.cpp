// The revenue statement by day over a year of 100,000 receipts, next to a plain
// grouped SUM over the same rows.
#include "tests/data/revenue/RevenueSeed.h"
#include "data/revenue/RevenueSql.h"
#include "platform/db/Dataset.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

// Both timings share one transaction, committed only after the plain query.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDate first(2025, 1, 1);
    dbtest::TestDatabase db = schematest::templateCopy();
    // Seeds 100,000 receipts over a year starting at `first`.
    revenuetest::seedYear(db, first, 100000);

    fb::Transaction tr(db.attachment());
    // The statement is timed twice: grouped by user alone, then also by type and discount.
    for (const bool byTypes : {false, true}) {
        fb::Dataset pays(db.attachment(), tr);
        pays.setSelectSql(QString::fromUtf8(revenuesql::kPays));
        // `first.addDays(364)` gives 365 days, counting both ends.
        bindRevenueQuery(pays, {first, first.addDays(364), true, byTypes, byTypes, 0});
        QElapsedTimer timer;
        timer.start();
        // Only opening the dataset is timed; the binding before it is not.
        pays.open();
        std::printf("revenue statement by day%s: %d rows in %lld ms\n", byTypes ? ", user, type, discount" : ", user", pays.rowCount(), timer.elapsed());
    }
    // The baseline: receipts in state 3 paid by a type with USE_KKM = 1, where coalesce drops
    // receipts with no matching type, summed by day and user.
    fb::Statement plain(db.attachment(), tr,
                        "select cast(C.DT_CHECK as date), U.NAME_USER, sum(C.SUM_CHECK), sum(C.SUM_DISCOUNT_CHECK), count(*) "
                        "from TBL_CHECK C left join TBL_TYPES_PAY P on P.ID = C.TYPE_PAY "
                        "left join TBL_USERS U on U.ID = C.USER_ID "
                        "where C.STATE_CHECK = 3 and coalesce(P.USE_KKM, 0) = 1 group by 1, 2 order by 1, 2");
    QElapsedTimer timer;
    timer.start();
    plain.execute();
    int rows = 0;
    // Each row is fetched, so the time covers fetching as well as executing.
    while (plain.next())
        ++rows;
    std::printf("plain grouped SUM by day and user: %d rows in %lld ms\n", rows, timer.elapsed());
    tr.commit();
    return 0;
}
