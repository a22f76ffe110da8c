/*
 * Runs the revenue statement query on the seeded month and compares each result row, flattened
 * into one pipe-joined line, with figures worked out by hand. The RevenueStatement fixture copies
 * the schema database and seeds it in SetUp. Its run method binds a RevenueQuery to the pays
 * dataset and reads thirteen columns per row. A parameterised suite covers combinations of
 * per-day, per-user, per-type and per-discount grouping, and separate tests cover the opening
 * balance, an empty range and the stored starting point.
 */
#include "tests/data/revenue/RevenueSeed.h"
#include "data/revenue/RevenueSql.h"
#include "platform/db/Dataset.h"
#include "platform/db/Decimal.h"
#include "platform/db/Transaction.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <gtest/gtest.h>

namespace {

// One row as text: dt_text|begin|prihod|rashod|end|user|pay|percent|full|discount|count|avg positions|avg check
using Rows = QStringList;

// Null cells become empty text, so absent groupings show as empty fields; decimals go through
// their own toString, which keeps two places, so 845 reads as 845.00.
QString text(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.canConvert<fb::Decimal>() && value.metaType() == QMetaType::fromType<fb::Decimal>())
        return value.value<fb::Decimal>().toString();
    return value.toString();
}

class RevenueStatement : public ::testing::Test
{
protected:
    void SetUp() override { revenuetest::seedMonth(db); }

    // Opens the query in a fresh transaction, reads every row, and commits before returning. The
    // column order follows the layout comment above Rows, so a change to one needs the same change
    // to the other.
    Rows run(const RevenueQuery &query)
    {
        fb::Transaction tr(db.attachment());
        fb::Dataset pays(db.attachment(), tr);
        pays.setSelectSql(QString::fromUtf8(revenuesql::kPays));
        bindRevenueQuery(pays, query);
        pays.open();
        Rows rows;
        static const QStringList fields{"DT_TEXT",  "BEGIN_SUM",           "PRIHOD_SUM", "RASHOD_SUM",    "END_SUM",      "NAME_USER",
                                        "NAME_PAY", "PROC_DISCOUNT_CHECK", "FULL_SUMM",  "DISCOUNT_SUMM", "COUNT_CHECKS", "AVG_IN_CHECK",
                                        "AVG_CHECK"};
        for (int row = 0; row < pays.rowCount(); ++row) {
            QStringList cells;
            for (const QString &field : fields)
                cells << text(pays.value(row, field));
            rows << cells.join(u'|');
        }
        tr.commit();
        return rows;
    }

    // This copy is made when the fixture is constructed, before SetUp seeds it, so each test
    // starts from its own copy of the schema.
    dbtest::TestDatabase db = schematest::templateCopy();
};

const QDate kFrom(2026, 3, 1);
const QDate kTo(2026, 3, 5);
// kAdmin and kCashier are the USER_ID values seedMonth gives the two users; kAll asks for all
// users, one row per user.
constexpr int kAll = 0, kAdmin = 1, kCashier = 2;

struct FlagCase
{
    const char *name;
    // The fields run in order: from, to, three flags, then the user. The filled columns of the
    // expected rows show the flags mean per day, per discount percent and per payment type.
    RevenueQuery query;
    Rows expected;
};

// Opening before 1.3: 1000 received - (100 + 0) - (50 + 5) = 845; the days then
// run 845 -> 545 -> 975 -> 945 -> 935 -> 1135. Register receipts of the range:
// 103 (1.3, cash, admin, 200), 104 (1.3, card, cashier, 90 - 10, 10 %),
// 105 (2.3, cash, cashier, 45 - 5, 10 %), 108 (3.3, cash, admin, 30).
const QString kRange = QStringLiteral("1.3.2026-5.3.2026|845.00|700.00|395.00|1135.00|");
// Day one: 845 - 290 (receipts 103 and 104) - 10 discount = 545. The spent column leaves discounts
// out, but the closing balance takes them off, and each later day opens with the previous day's
// closing balance.
const QString kDay1 = QStringLiteral("1.3.2026|845.00|0.00|290.00|545.00|");
// Day two counts 105 and the non-register 107 in the 65 spent, but not receipt 106 in state 4: 545
// + 500 - 65 - 5 = 975.
const QString kDay2 = QStringLiteral("2.3.2026|545.00|500.00|65.00|975.00|");
const QString kDay3 = QStringLiteral("3.3.2026|975.00|0.00|30.00|945.00|");
// Day four's 10 is receipt 109, which has no payment type: it moves the balance but never shows in
// the per-user sums.
const QString kDay4 = QStringLiteral("4.3.2026|945.00|0.00|10.00|935.00|");
// Day five's receipt 110, in state 2, stays out, so only the 200 received moves the balance.
const QString kDay5 = QStringLiteral("5.3.2026|935.00|200.00|0.00|1135.00|");

class RevenueFlags : public RevenueStatement, public ::testing::WithParamInterface<FlagCase>
{};

// Lets gtest print a failing parameter by its case name instead of as raw bytes.
void PrintTo(const FlagCase &flags, std::ostream *out) { *out << flags.name; }

// Each result becomes one string, so a failure prints the expected and actual tables whole.
std::string joined(const Rows &rows) { return rows.join(u'\n').toStdString(); }

// Traced for the cashier with no breakdown: receipts 104 and 105 give full 90 + 45 = 135, discount
// 15, count 2, average positions (3 + 1) / 2 = 2.00 and average check 135 / 2 = 67.50. The type-3
// receipt 107 stays out.
TEST_P(RevenueFlags, SumsAndRunningBalances) { EXPECT_EQ(joined(run(GetParam().query)), joined(GetParam().expected)); }

// The last argument names each instance after its case, so test filters and reports use those
// names.
INSTANTIATE_TEST_SUITE_P(
    Month, RevenueFlags,
    ::testing::Values(FlagCase{"one_user_no_breakdown", {kFrom, kTo, false, false, false, kCashier}, {kRange + "|||135.00|15.00|2|2.00|67.50"}},
                      FlagCase{"by_user",
                               {kFrom, kTo, false, false, false, kAll},
                               {kRange + "Администратор|||230.00|0.00|2|3.00|115.00", kRange + "Кассир|||135.00|15.00|2|2.00|67.50"}},
                      FlagCase{"by_type",
                               {kFrom, kTo, false, false, true, kCashier},
                               {kRange + "|Безналом||90.00|10.00|1|3.00|90.00", kRange + "|Наличными||45.00|5.00|1|1.00|45.00"}},
                      FlagCase{"by_discount", {kFrom, kTo, false, true, false, kCashier}, {kRange + "||10|135.00|15.00|2|2.00|67.50"}},
                      FlagCase{"by_discount_admin", {kFrom, kTo, false, true, false, kAdmin}, {kRange + "||0|230.00|0.00|2|3.00|115.00"}},
                      FlagCase{"by_user_type_discount",
                               {kFrom, kTo, false, true, true, kAll},
                               {kRange + "Администратор|Наличными|0|230.00|0.00|2|3.00|115.00", kRange + "Кассир|Безналом|10|90.00|10.00|1|3.00|90.00",
                                kRange + "Кассир|Наличными|10|45.00|5.00|1|1.00|45.00"}},
                      FlagCase{"by_user_and_type",
                               {kFrom, kTo, false, false, true, kAll},
                               {kRange + "Администратор|Наличными||230.00|0.00|2|3.00|115.00", kRange + "Кассир|Безналом||90.00|10.00|1|3.00|90.00",
                                kRange + "Кассир|Наличными||45.00|5.00|1|1.00|45.00"}},
                      FlagCase{"by_user_and_discount",
                               {kFrom, kTo, false, true, false, kAll},
                               {kRange + "Администратор||0|230.00|0.00|2|3.00|115.00", kRange + "Кассир||10|135.00|15.00|2|2.00|67.50"}},
                      FlagCase{"by_type_and_discount", {kFrom, kTo, false, true, true, kAdmin}, {kRange + "|Наличными|0|230.00|0.00|2|3.00|115.00"}},
                      // Without a breakdown every day has its row, sales or none.
                      FlagCase{"by_date_one_user",
                               {kFrom, kTo, true, false, false, kAdmin},
                               {kDay1 + "|||200.00|0.00|1|2.00|200.00", kDay2 + "|||||0||", kDay3 + "|||30.00|0.00|1|4.00|30.00", kDay4 + "|||||0||",
                                kDay5 + "|||||0||"}},
                      // With one, a day without groups has no row; its balance still carries on.
                      FlagCase{"by_date_and_user",
                               {kFrom, kTo, true, false, false, kAll},
                               {kDay1 + "Администратор|||200.00|0.00|1|2.00|200.00", kDay1 + "Кассир|||90.00|10.00|1|3.00|90.00",
                                kDay2 + "Кассир|||45.00|5.00|1|1.00|45.00", kDay3 + "Администратор|||30.00|0.00|1|4.00|30.00"}},
                      FlagCase{"by_date_and_type",
                               {kFrom, kTo, true, false, true, kCashier},
                               {kDay1 + "|Безналом||90.00|10.00|1|3.00|90.00", kDay2 + "|Наличными||45.00|5.00|1|1.00|45.00"}},
                      FlagCase{"by_date_and_discount",
                               {kFrom, kTo, true, true, false, kCashier},
                               {kDay1 + "||10|90.00|10.00|1|3.00|90.00", kDay2 + "||10|45.00|5.00|1|1.00|45.00"}},
                      FlagCase{"by_date_type_discount",
                               {kFrom, kTo, true, true, true, kAdmin},
                               {kDay1 + "|Наличными|0|200.00|0.00|1|2.00|200.00", kDay3 + "|Наличными|0|30.00|0.00|1|4.00|30.00"}},
                      FlagCase{"by_date_user_discount",
                               {kFrom, kTo, true, true, false, kAll},
                               {kDay1 + "Администратор||0|200.00|0.00|1|2.00|200.00", kDay1 + "Кассир||10|90.00|10.00|1|3.00|90.00",
                                kDay2 + "Кассир||10|45.00|5.00|1|1.00|45.00", kDay3 + "Администратор||0|30.00|0.00|1|4.00|30.00"}},
                      FlagCase{"everything",
                               {kFrom, kTo, true, true, true, kAll},
                               {kDay1 + "Администратор|Наличными|0|200.00|0.00|1|2.00|200.00", kDay1 + "Кассир|Безналом|10|90.00|10.00|1|3.00|90.00",
                                kDay2 + "Кассир|Наличными|10|45.00|5.00|1|1.00|45.00", kDay3 + "Администратор|Наличными|0|30.00|0.00|1|4.00|30.00"}}),
    [](const ::testing::TestParamInfo<FlagCase> &info) { return std::string(info.param.name); });

// A day's opening balance is the previous day's closing balance, whichever day
// the range starts on: discounts before the range are taken off too.
TEST_F(RevenueStatement, OpeningBalanceDoesNotDependOnTheRangeStart)
{
    // Row three of the week, a range starting on day three, and day three alone must all open at
    // 975, that is 845 - 290 - 10 + 500 - 65 - 5, with the first two days' discounts included. The
    // admin filter does not change the balance columns.
    const Rows week = run({kFrom, kTo, true, false, false, kAdmin});
    const Rows fromThird = run({QDate(2026, 3, 3), kTo, true, false, false, kAdmin});
    const Rows thirdAlone = run({QDate(2026, 3, 3), QDate(2026, 3, 3), false, false, false, kAdmin});
    ASSERT_EQ(week.size(), 5);
    EXPECT_TRUE(week[2].startsWith(kDay3)) << week[2].toStdString();
    EXPECT_TRUE(fromThird.value(0).startsWith(kDay3)) << fromThird.value(0).toStdString();
    EXPECT_TRUE(thirdAlone.value(0).startsWith("3.3.2026-3.3.2026|975.00|0.00|30.00|945.00|")) << thirdAlone.value(0).toStdString();
}

TEST_F(RevenueStatement, NoSalesGiveOneEmptyRow)
{
    // After the month the balance stays at 1135. One user with no breakdown still gets a row with
    // count 0, while the per-user breakdown returns no rows at all when nobody sold.
    EXPECT_EQ(joined(run({QDate(2026, 4, 1), QDate(2026, 4, 2), false, false, false, kAdmin})), "1.4.2026-2.4.2026|1135.00|0.00|0.00|1135.00||||||0||");
    EXPECT_TRUE(run({QDate(2026, 4, 1), QDate(2026, 4, 2), false, false, false, kAll}).isEmpty());
}

// The starting point: documents and receipts of the start day itself stay out.
TEST_F(RevenueStatement, StartsFromTheStoredStartingPoint)
{
    const int days = int(QDate(2001, 1, 1).daysTo(QDate(2026, 2, 28)));
    // The start sequences set the starting day, as a count of days from the base date in the code
    // (here the day before the range), and the starting sum 10000, which the statement shows as
    // 100.00.
    db.execute({QStringLiteral("alter sequence START_DATA restart with %1").arg(days), QStringLiteral("alter sequence START_SUMMA restart with 10000")});
    // Receipts 101 and 102 of the start day and the earlier incoming document stay out. The day
    // therefore opens at 100.00 and closes at 100 - 290 - 10 = -200.00, so the balance may go
    // negative.
    EXPECT_EQ(joined(run({kFrom, kFrom, false, false, false, kCashier})), "1.3.2026-1.3.2026|100.00|0.00|290.00|-200.00||||90.00|10.00|1|3.00|90.00");
}

} // namespace
