/*
 * Builds seed rows for the revenue statement tests as SQL text and runs them through
 * TestDatabase::execute. receipt and incoming each format one insert, into TBL_CHECK and
 * TBL_PRIHOD_DOC. seedMonth runs a fixed list of them. seedYear hands the engine one execute block
 * that generates a whole year of rows itself, so the bulk data needs only a single statement.
 */
#include "tests/data/revenue/RevenueSeed.h"

#include <QStringList>

namespace revenuetest {

namespace {

// Sums, discount and payment type are passed as SQL text, so a caller can give an exact decimal
// literal or null, as receipt 109 does for its type; CONNECTION_ID is always 0. The nine markers
// are filled in order, with sum and discount filling %6 and %7 in one call.
QString receipt(int id, const QString &when, int state, const QString &typePay, int user, const QString &sum, const QString &discount, int positions,
                int percent)
{
    return QStringLiteral("insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, "
                          "SUM_DISCOUNT_CHECK, POSITIONS_IN_CHECK, PROC_DISCOUNT_CHECK, CONNECTION_ID) values "
                          "(%1, timestamp '%2', %3, %4, %5, %6, %7, %8, %9, 0)")
        .arg(id)
        .arg(when)
        .arg(state)
        .arg(typePay)
        .arg(user)
        .arg(sum, discount)
        .arg(positions)
        .arg(percent);
}

QString incoming(int id, const QString &date, const QString &sum)
{
    // %1 appears twice, so the id also becomes the document number; the two-argument arg then
    // fills %2 and %3.
    return QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, SUM_ROZN) values (%1, '%1', date '%2', %3)").arg(id).arg(date, sum);
}

}

void seedMonth(dbtest::TestDatabase &db)
{
    // Types: 1 "Наличными" and 2 "Безналом" go through the register, 3 "Списание" not.
    // Users: 1 "Администратор", 2 "Кассир".
    db.execute(QStringList{
        incoming(9001, "2026-02-27", "1000"),
        incoming(9002, "2026-03-02", "500"),
        incoming(9003, "2026-03-05", "200"),
        receipt(101, "2026-02-28 10:00:00", 3, "1", 1, "100", "0", 1, 0),
        receipt(102, "2026-02-28 11:00:00", 3, "3", 1, "50", "5", 1, 0),
        receipt(103, "2026-03-01 09:00:00", 3, "1", 1, "200", "0", 2, 0),
        receipt(104, "2026-03-01 18:00:00", 3, "2", 2, "90", "10", 3, 10),
        receipt(105, "2026-03-02 12:00:00", 3, "1", 2, "45", "5", 1, 10),
        receipt(106, "2026-03-02 13:00:00", 4, "1", 1, "300", "0", 5, 0),
        receipt(107, "2026-03-02 14:00:00", 3, "3", 2, "20", "0", 1, 0),
        receipt(108, "2026-03-03 23:59:59", 3, "1", 1, "30", "0", 4, 0),
        receipt(109, "2026-03-04 10:00:00", 3, "null", 1, "10", "0", 1, 0),
        receipt(110, "2026-03-05 10:00:00", 2, "1", 1, "70", "0", 1, 0),
    });
}

void seedYear(dbtest::TestDatabase &db, QDate first, int receipts)
{
    // Traced for i = 366: day 366 mod 365 = 1, time 06:06 (366 minutes), type 1, user 1, sum 16,
    // discount 1, 3 positions, 0 %. Exactly 365 incoming documents are made, one a day from first,
    // and ids start at 100000 and 1000000, away from the month's ids.
    db.execute(QStringLiteral("execute block as declare i integer = 0; declare d date; begin "
                              "while (i < 365) do begin "
                              "insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, SUM_ROZN) values (100000 + :i, :i, "
                              "dateadd(:i day to date '%1'), 1000); i = i + 1; end "
                              "i = 0; "
                              "while (i < %2) do begin "
                              "d = dateadd(mod(:i, 365) day to date '%1'); "
                              "insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, "
                              "SUM_DISCOUNT_CHECK, POSITIONS_IN_CHECK, PROC_DISCOUNT_CHECK, CONNECTION_ID) values "
                              "(1000000 + :i, dateadd(mod(:i, 600) minute to cast(:d as timestamp)), 3, 1 + mod(:i, 3), "
                              "1 + mod(:i, 2), 10 + mod(:i, 90), mod(:i, 5), 1 + mod(:i, 7), mod(:i, 3) * 5, 0); "
                              "i = i + 1; end end")
                   .arg(first.toString(Qt::ISODate))
                   .arg(receipts));
}

}
