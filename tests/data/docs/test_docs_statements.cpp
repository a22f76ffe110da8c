// The journal's lists against a seeded database, for every combination of filters.
#include "data/docs/DocsSql.h"
#include "data/receipt/ReceiptNumbers.h"
#include "platform/db/Dataset.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <gtest/gtest.h>

namespace {

// Bounds used by the cases; the seeded documents and receipts fall on these three days.
const QDate kJan10(2026, 1, 10), kJan20(2026, 1, 20), kFeb1(2026, 2, 1);

class DocsLists : public ::testing::Test
{
protected:
    // Seeds three incoming documents (sums 150, 600, 45) with their lines, six closed receipts
    // 101–106 and one state-2 receipt 107; the datasets are set up only after all rows exist.
    void SetUp() override
    {
        db.execute({QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (1, 1, 'Анальгин')"),
                    QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (2, 2, 'Бинт')"),
                    QStringLiteral("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (1, 1, 'Завод')"), doc(1, "2026-01-10", "Альфа", 150),
                    doc(2, "2026-01-20", "Бета", 600), doc(3, "2026-02-01", "Альфа", 45), line(11, 1, 2, 10, 10, 15), line(12, 1, 1, 4, 2.5, 3.25),
                    line(21, 2, 1, 20, 20, 30), line(31, 3, 1, 3, 10, 15),
                    QStringLiteral("insert into TBL_TYPES_PAY (ID, NAME_PAY) values (5, 'Без признака')"),
                    QStringLiteral("alter trigger TBL_CHECK_SET_DT_CHANGED inactive")});
        // receipt id, user, payment type, closed on, total, discount
        receipt(101, 1, 1, "2026-01-10 10:00", 100, 5, "0001");
        receipt(102, 2, 2, "2026-01-10 18:30", 50, 0, "0002");
        receipt(103, 1, 3, "2026-01-20 09:00", 30, 0, "");
        receipt(104, 2, 4, "2026-02-01 12:00", 75.5, 1.5, "");
        receipt(105, 1, 0, "2026-02-01 13:00", 10, 0, "");
        receipt(106, 2, 5, "2026-01-20 14:00", 20, 0, "");
        // Receipt 107 has no closing date or total and appears in none of the expected lists; the
        // trigger is reactivated in the same batch, so it was inactive only while the closed
        // receipts were inserted.
        db.execute({QStringLiteral("insert into TBL_CHECK (ID, USER_ID, STATE_CHECK, TYPE_PAY, CONNECTION_ID) values (107, 1, 2, 1, 0)"),
                    QStringLiteral("alter trigger TBL_CHECK_SET_DT_CHANGED active")});
        docssql::setUpPrihodDocs(prihod);
        docssql::setUpRashodDocs(rashod);
    }
    // The id is used as both ID and NUM_DOC.
    static QString doc(int id, const char *date, const char *distrib, double sum)
    {
        return QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME, SUM_ROZN) "
                              "values (%1, '%1', '%2', '%3', %4)")
            .arg(id)
            .arg(QLatin1String(date), QString::fromUtf8(distrib))
            .arg(sum);
    }
    static QString line(int id, int doc, int name, double qnt, double priceDistr, double priceRozn)
    {
        return QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, "
                              "PRICE_DISTR, PRICE_ROZN, FASOVKA) values (%1, %2, %3, 1, %4, %5, %6, 1)")
            .arg(id)
            .arg(doc)
            .arg(name)
            .arg(qnt)
            .arg(priceDistr)
            .arg(priceRozn);
    }
    // Every receipt is inserted closed (state 3); payType 0 becomes a null TYPE_PAY, as for
    // receipt 105.
    void receipt(int id, int user, int payType, const char *closed, double sum, double discount, const char *numKKM)
    {
        db.execute(QStringLiteral("insert into TBL_CHECK (ID, USER_ID, STATE_CHECK, TYPE_PAY, DT_CLOSED, SUM_CHECK, "
                                  "SUM_DISCOUNT_CHECK, NUM_KKM, CONNECTION_ID) values (%1, %2, 3, %3, '%4', %5, %6, '%7', 0)")
                       .arg(id)
                       .arg(user)
                       .arg(payType ? QString::number(payType) : QStringLiteral("null"))
                       .arg(QLatin1String(closed))
                       .arg(sum)
                       .arg(discount)
                       .arg(QLatin1String(numKKM)));
    }
    // Returns IDs in the dataset's row order, so each expectation also checks the ordering.
    static QList<int> ids(const fb::Dataset &list)
    {
        QList<int> result;
        for (int row = 0; row < list.rowCount(); ++row)
            result << list.value(row, QStringLiteral("ID")).toInt();
        return result;
    }
    // Adds up the field of every row in kopecks, so 150.00 + 600.00 + 45.00 gives 79500.
    static Kopecks sum(const fb::Dataset &list, const char *field)
    {
        Kopecks total = 0;
        for (int row = 0; row < list.rowCount(); ++row)
            total += kopecksOf(list.value(row, QString::fromLatin1(field)));
        return total;
    }

    // Members initialize in declaration order, so the database must exist before the transaction
    // and both datasets take its attachment.
    dbtest::TestDatabase db = schematest::templateCopy();
    fb::Transaction tr{db.attachment()};
    fb::Dataset prihod{db.attachment(), tr};
    fb::Dataset rashod{db.attachment(), tr};
};

} // namespace

TEST_F(DocsLists, IncomingByEveryFilterCombination)
{
    struct Case
    {
        QDate from, to;
        QString distrib;
        QList<int> ids;
        Kopecks sum;
        // datesMark is expected when either bound is set, and distribMark when the supplier is
        // anything other than kAllDistribs, including a name no document has.
        bool datesMark, distribMark;
    };
    const QString all = docssql::kAllDistribs;
    // Documents come newest first. From kJan20 gives 600 + 45 = 645.00, up to kJan20 gives 150 +
    // 600 = 750.00, and the single day kJan10 keeps document 1.
    const QList<Case> cases = {
        {{}, {}, all, {3, 2, 1}, 79500, false, false},
        {kJan20, {}, all, {3, 2}, 64500, true, false},
        {{}, kJan20, all, {2, 1}, 75000, true, false},
        {kJan10, kJan10, all, {1}, 15000, true, false},
        {{}, {}, QStringLiteral("Альфа"), {3, 1}, 19500, false, true},
        {kJan20, kFeb1, QStringLiteral("Альфа"), {3}, 4500, true, true},
        {kFeb1, {}, QStringLiteral("Бета"), {}, 0, true, true},
        {{}, {}, QStringLiteral("Нет такого"), {}, 0, false, true},
    };
    for (const Case &c : cases) {
        // The filter is applied before each open, so every case reopens the same dataset under new
        // conditions.
        const docssql::FilterMarks marks = docssql::applyPrihodFilter(prihod, {c.from, c.to, c.distrib});
        prihod.open();
        SCOPED_TRACE(c.from.toString().toStdString() + " " + c.to.toString().toStdString() + " " + c.distrib.toStdString());
        EXPECT_EQ(ids(prihod), c.ids);
        EXPECT_EQ(sum(prihod, "SUM_ROZN"), c.sum);
        EXPECT_EQ(marks.dates, c.datesMark);
        EXPECT_EQ(marks.second, c.distribMark);
    }
}

TEST_F(DocsLists, OutgoingByEveryFilterCombination)
{
    struct Case
    {
        QDate from, to;
        // -1 selects all users or all payment kinds; -2 selects the register group and -3 selects
        // the rest.
        int user, payKind;
        QList<int> ids;
        Kopecks sum, discount;
        docssql::FilterMarks marks;
    };
    // Rows come in descending ID, not closing time, since 105 closed after 106. The unfiltered
    // totals are 100 + 50 + 30 + 75.50 + 10 + 20 = 285.50, with discounts 5 + 1.50 = 6.50.
    const QList<Case> cases = {
        {{}, {}, -1, -1, {106, 105, 104, 103, 102, 101}, 28550, 650, {false, false, false}},
        {kJan10, kJan10, -1, -1, {102, 101}, 15000, 500, {true, false, false}},
        {kJan20, {}, -1, -1, {106, 105, 104, 103}, 13550, 150, {true, false, false}},
        {{}, kJan20, -1, -1, {106, 103, 102, 101}, 20000, 500, {true, false, false}},
        {{}, {}, 1, -1, {105, 103, 101}, 14000, 500, {false, true, false}},
        {{}, {}, 2, -1, {106, 104, 102}, 14550, 150, {false, true, false}},
        // Register payment types only.
        {{}, {}, -1, -2, {102, 101}, 15000, 500, {false, false, true}},
        // The others: write-offs, outgoing invoices, no payment type, a type without the flag.
        {{}, {}, -1, -3, {106, 105, 104, 103}, 13550, 150, {false, false, true}},
        {{}, {}, -1, 4, {104}, 7550, 150, {false, false, true}},
        {{}, {}, 2, -2, {102}, 5000, 0, {false, true, true}},
        {kJan20, kFeb1, 1, -3, {105, 103}, 4000, 0, {true, true, true}},
        {kFeb1, kFeb1, 2, 1, {}, 0, 0, {true, true, true}},
    };
    for (const Case &c : cases) {
        // Up to kJan20 includes both receipts of that day, at 09:00 and 14:00, so the upper bound
        // covers the whole day: 100 + 50 + 30 + 20 = 200.00.
        const docssql::FilterMarks marks = docssql::applyRashodFilter(rashod, {c.from, c.to, c.user, c.payKind});
        rashod.open();
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.from.toString(), c.to.toString()).arg(c.user).arg(c.payKind).toStdString());
        EXPECT_EQ(ids(rashod), c.ids);
        EXPECT_EQ(sum(rashod, "SUM_WITH_DISCOUNT"), c.sum);
        EXPECT_EQ(sum(rashod, "SUM_DISCOUNT_CHECK"), c.discount);
        EXPECT_EQ(marks.dates, c.marks.dates);
        EXPECT_EQ(marks.second, c.marks.second);
        EXPECT_EQ(marks.third, c.marks.third);
    }
}

TEST_F(DocsLists, LinesWithTheirCalculatedSums)
{
    fb::Dataset lines(db.attachment(), tr);
    docssql::setUpPrihodTovars(lines);
    db.execute(QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 3, QNT_RESERVED = 2 where ID = 12"));
    // ID selects incoming document 1, whose lines are 11 and 12.
    lines.setParam(QStringLiteral("ID"), 1);
    lines.open();
    ASSERT_EQ(lines.rowCount(), 2);
    // Ordered by trade name: "Анальгин" before "Бинт".
    EXPECT_EQ(lines.value(0, QStringLiteral("TRADE_NAME")).toString(), QStringLiteral("Анальгин"));
    EXPECT_EQ(lines.value(0, QStringLiteral("FABR_NAME")).toString(), QStringLiteral("Завод"));
    EXPECT_EQ(kopecksOf(lines.value(0, QStringLiteral("SUM_DISTRIB"))), 1000); // 2.50 × 4
    EXPECT_EQ(kopecksOf(lines.value(0, QStringLiteral("SUM_ROZN"))), 1300);    // 3.25 × 4
    EXPECT_EQ(kopecksOf(lines.value(0, QStringLiteral("SUM_BALANCE"))), 750);  // 2.50 × 3, supplier price
    EXPECT_EQ(kopecksOf(lines.value(0, QStringLiteral("SUM_RESERVED"))), 650); // 3.25 × 2, retail price
    EXPECT_EQ(lines.value(1, QStringLiteral("TRADE_NAME")).toString(), QStringLiteral("Бинт"));
}

TEST_F(DocsLists, ChoiceLists)
{
    // Each cell is trimmed before the cells are joined with '|', so padded character columns
    // compare as plain text.
    const auto rowsOf = [this](const QString &sql) {
        QStringList rows;
        for (const QVariantList &row : db.rows(sql)) {
            QStringList cells;
            for (const QVariant &cell : row)
                cells << cell.toString().trimmed();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    };
    EXPECT_EQ(rowsOf(docssql::prihodDistribList()), (QStringList{QStringLiteral("<Все поставщики>"), QStringLiteral("Альфа"), QStringLiteral("Бета")}));
    EXPECT_EQ(rowsOf(docssql::userList()),
              (QStringList{QStringLiteral("-1|<Все пользователи>"), QStringLiteral("1|Администратор"), QStringLiteral("2|Кассир")}));
    const QStringList kinds = rowsOf(docssql::typeCheckList());
    // The three negative-id entries plus the payment types; the last column is the register flag,
    // set for the -2 group and not for type 5.
    EXPECT_EQ(kinds.size(), 8);
    EXPECT_TRUE(kinds.contains(QStringLiteral("-1|<Все виды оплат>|0")));
    EXPECT_TRUE(kinds.contains(QStringLiteral("-2|[Документы по кассе]|1")));
    EXPECT_TRUE(kinds.contains(QStringLiteral("-3|[Документы без кассы]|0")));
    EXPECT_TRUE(kinds.contains(QStringLiteral("5|Без признака|0")));

    // Receipts are detached from their payment types before every type is deleted; the list then
    // has no rows at all, not even the negative-id entries.
    db.execute({QStringLiteral("update TBL_CHECK set TYPE_PAY = null"), QStringLiteral("delete from TBL_TYPES_PAY")});
    EXPECT_TRUE(rowsOf(docssql::typeCheckList()).isEmpty());
}
