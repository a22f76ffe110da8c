/*
 * Tests the SQL that kartotekasql builds for the goods card file, the sales journal and the
 * movement history of one trade name, plus two text helpers. GoodsDatabase fills a database with
 * documents, trade and maker names, stock lines, receipts and clients. The fixture opens each
 * query on one Statement inside one Transaction, and rowsOf turns the open result into maps keyed
 * by field name. Tests start the transaction once their data is written; a change made after that
 * is followed by commitRetaining so the next query sees it.
 */
#include "data/kartoteka/KartotekaSql.h"
#include "tests/data/kartoteka/fixture/KartotekaFixture.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QLocale>
#include <gtest/gtest.h>

using kartotekatest::GoodsDatabase;

namespace {

// Every row of an opened statement as field name -> value.
QList<QVariantMap> rowsOf(fb::Statement &st)
{
    QList<QVariantMap> rows;
    // Reads until next() is false. A repeated field name would keep only the last value, since the
    // map is keyed by name.
    while (st.next()) {
        QVariantMap row;
        for (int i = 0; i < st.fieldCount(); ++i)
            row.insert(st.fieldName(i), st.value(i));
        rows << row;
    }
    return rows;
}

// Returns one field of every row as text, in row order; a missing field gives an empty string.
QStringList column(const QList<QVariantMap> &rows, const QString &field)
{
    QStringList values;
    for (const QVariantMap &row : rows)
        values << row.value(field).toString();
    return values;
}

// Two makers of Аспирин, a sold-out Бинт and names that hold LIKE's and SQL's
// special characters.
class KartotekaSqlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.document(2, QDate(2026, 4, 20), QStringLiteral("102"), QStringLiteral("Склад"));
        db.tradeName(1, QStringLiteral("Аспирин"));
        db.tradeName(2, QStringLiteral("Бинт"));
        db.tradeName(3, QStringLiteral("Капли 'Ок' 50%"));
        db.tradeName(4, QStringLiteral("Капли Ок 500"));
        db.fabrName(1, QStringLiteral("Завод А"));
        db.fabrName(2, QStringLiteral("Завод Б"));
        db.stockLine({10, 1, 1, 1, 5, 3, 1, 40, 90});
        db.stockLine({11, 2, 1, 1, 2.5, 0, 0, 35, 95});
        db.stockLine({12, 1, 1, 2, 4, 4, 0, 60, 120});
        // Both Бинт lines have no balance and no reserve, so Бинт is the sold-out goods.
        db.stockLine({20, 1, 2, 1, 3, 0, 0, 10, 20});
        db.stockLine({21, 2, 2, 1, 2, 0, 0, 10, 20});
        // The names containing a quote and a percent sign give the filter test its literal-match
        // cases.
        db.stockLine({30, 1, 3, 1, 1, 1, 0, 10, 20});
        db.stockLine({40, 1, 4, 1, 1, 1, 0, 10, 20});
    }

    // Opens the card file with the name filter and in-stock flag and reads every row; tr must
    // already be started.
    QList<QVariantMap> kartoteka(const QString &filter, bool inStock)
    {
        kartotekasql::openKartoteka(select, filter, inStock);
        return rowsOf(select);
    }
    QList<QVariantMap> sales(const kartotekasql::SalesFilter &filter)
    {
        kartotekasql::openSales(select, filter);
        return rowsOf(select);
    }
    QList<QVariantMap> movements(int tradeNameId)
    {
        // Unlike the other queries, the movement query is plain SQL with the trade name as a named
        // parameter.
        select.setSql(kartotekasql::movements());
        select.setParam(QStringLiteral("TRADE_NAME_ID"), tradeNameId);
        select.execute();
        return rowsOf(select);
    }

    GoodsDatabase db;
    // Declared before select, so the transaction exists when the statement is bound to it.
    fb::Transaction tr{db.attachment()};
    fb::Statement select{db.attachment(), tr};
};

} // namespace

TEST_F(KartotekaSqlTest, CardFileGroupsByNameAndMakerAndKeepsWhatIsInStock)
{
    tr.start();
    const QList<QVariantMap> all = kartoteka(QString(), false);
    // Rows are grouped by trade name and maker, so the two makers of Аспирин give two rows.
    EXPECT_EQ(column(all, QStringLiteral("TRADE_NAME")), (QStringList{QStringLiteral("Аспирин"), QStringLiteral("Аспирин"), QStringLiteral("Бинт"),
                                                                      QStringLiteral("Капли 'Ок' 50%"), QStringLiteral("Капли Ок 500")}));
    EXPECT_EQ(column(all, QStringLiteral("FABR_NAME")).mid(0, 2), (QStringList{QStringLiteral("Завод А"), QStringLiteral("Завод Б")}));
    const QVariantMap a = all.first();
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("QNT_PRIHOD")).toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("QNT_BALANCE")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("QNT_RESERVED")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("MIN_DISTR_PRICE")).toDouble(), 35);
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("MIN_ROZN_PRICE")).toDouble(), 90);
    EXPECT_EQ(a.value(QStringLiteral("FIRST_PRIHOD")).toDate(), QDate(2026, 3, 2));
    EXPECT_EQ(a.value(QStringLiteral("LAST_PRIHOD")).toDate(), QDate(2026, 4, 20));
    EXPECT_EQ(a.value(QStringLiteral("COUNT_PRIHOD")).toInt(), 2);
    EXPECT_EQ(a.value(QStringLiteral("TRADE_NAME_ID")).toInt(), 1);
    EXPECT_EQ(a.value(QStringLiteral("FABR_NAME_ID")).toInt(), 1);

    // "В наличии": the sold-out Бинт goes, a reserve alone keeps a group.
    db.setBalance(12, 0, 2);
    // Commits but keeps the transaction, so the next open sees the new balance.
    tr.commitRetaining();
    EXPECT_EQ(column(kartoteka(QString(), true), QStringLiteral("TRADE_NAME")),
              (QStringList{QStringLiteral("Аспирин"), QStringLiteral("Аспирин"), QStringLiteral("Капли 'Ок' 50%"), QStringLiteral("Капли Ок 500")}));
}

TEST_F(KartotekaSqlTest, NameFilterIsMatchedLiterally)
{
    tr.start();
    // The typed filter is trimmed and matched case-insensitively as a plain substring. Quotes
    // match themselves, while % and _ are no wildcards: "ок 5_0" finds nothing and "%" finds only
    // the name that contains one. The injection text also finds nothing.
    const struct
    {
        const char *typed;
        QStringList names;
    } cases[] = {
        {"  аСПИР ", {QStringLiteral("Аспирин"), QStringLiteral("Аспирин")}},
        {"'ок'", {QStringLiteral("Капли 'Ок' 50%")}},
        {"50%", {QStringLiteral("Капли 'Ок' 50%")}},
        {"ок 5_0", {}},
        {"%", {QStringLiteral("Капли 'Ок' 50%")}},
        {"' or 1=1 --", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(column(kartoteka(QString::fromUtf8(c.typed), false), QStringLiteral("TRADE_NAME")), c.names) << c.typed;
        kartotekasql::SalesFilter none;
        none.name = QString::fromUtf8(c.typed);
        EXPECT_TRUE(sales(none).isEmpty()) << c.typed; // no receipts yet
    }
}

TEST_F(KartotekaSqlTest, SalesJournalRowsBoundsAndEndedGoods)
{
    db.receipt(1, QDateTime(QDate(2026, 5, 5), QTime(10, 30)), 1);
    db.receiptLine(1, 1, 10, 2, 90);
    db.receiptLine(2, 1, 20, 1, 20);
    db.receipt(2, QDateTime(QDate(2026, 5, 6), QTime(9, 0)), 2);
    for (int i = 0; i < 4; ++i)
        db.receiptLine(10 + i, 2, i % 2 ? 20 : 21, 0.5, 20.15);
    db.receipt(3, QVariant(), QVariant()); // open, no time yet
    db.receiptLine(20, 3, 12, 1, 120);
    db.receipt(4, QDateTime(QDate(2026, 5, 6), QTime(12, 0)), 1); // no lines
    // After the lines' reserves: Бинт sold out (one line negative), Аспирин in stock.
    db.setBalance(20, 0);
    db.setBalance(21, -1);
    db.setBalance(10, 3);
    tr.start();

    kartotekasql::SalesFilter all;
    const QList<QVariantMap> every = sales(all);
    ASSERT_EQ(every.size(), 8); // 7 lines and the receipt without lines
    // The open receipt and the receipt with no lines each appear once.
    EXPECT_EQ(column(every, QStringLiteral("NUM_CHECK")).count(QStringLiteral("3")), 1);
    EXPECT_EQ(column(every, QStringLiteral("NUM_CHECK")).count(QStringLiteral("4")), 1);
    // The first four trade names are the empty one of the line-less receipt, the two Аспирин
    // lines, then Бинт.
    EXPECT_EQ(column(every, QStringLiteral("TRADE_NAME")).mid(0, 4),
              (QStringList{QString(), QStringLiteral("Аспирин"), QStringLiteral("Аспирин"), QStringLiteral("Бинт")}));
    for (const QVariantMap &row : every) {
        if (row.value(QStringLiteral("TRADE_NAME")) == QStringLiteral("Бинт")) {
            EXPECT_DOUBLE_EQ(row.value(QStringLiteral("QNT_BALANCE")).toDouble(), 0);
            if (row.value(QStringLiteral("QNT_SALE")).toDouble() == 0.5) {
                EXPECT_DOUBLE_EQ(row.value(QStringLiteral("SUM_LINE")).toDouble(), 10.08); // 10.075 away from zero
            }
        }
        if (row.value(QStringLiteral("NUM_CHECK")).toInt() == 1 && row.value(QStringLiteral("TRADE_NAME")) == QStringLiteral("Аспирин")) {
            EXPECT_DOUBLE_EQ(row.value(QStringLiteral("QNT_BALANCE")).toDouble(), 3);
            EXPECT_DOUBLE_EQ(row.value(QStringLiteral("SUM_LINE")).toDouble(), 180);
        }
    }

    // An unset QDate leaves that side open. The bounds take whole days, counting both ends, and
    // the open receipt with no time falls outside any bound. Worked through: the first day has
    // receipt 1's two lines, and from the next day on there are receipt 2's four lines plus
    // receipt 4.
    const struct
    {
        QDate from, to;
        int rows;
    } bounds[] = {
        {QDate(2026, 5, 5), QDate(2026, 5, 5), 2},
        {QDate(2026, 5, 6), QDate(), 5},
        {QDate(), QDate(2026, 5, 5), 2},
        {QDate(2026, 5, 7), QDate(), 0},
    };
    for (const auto &b : bounds) {
        kartotekasql::SalesFilter f;
        f.from = b.from;
        f.to = b.to;
        EXPECT_EQ(sales(f).size(), b.rows) << b.from.toString().toStdString() << " " << b.to.toString().toStdString();
    }

    kartotekasql::SalesFilter ended;
    // Only one row comes back for Бинт, the one sold-out goods, though it appears in five journal
    // rows.
    ended.endedOnly = true;
    const QList<QVariantMap> out = sales(ended);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.first().value(QStringLiteral("TRADE_NAME")).toString(), QStringLiteral("Бинт"));

    kartotekasql::SalesFilter byName;
    byName.name = QStringLiteral("бин");
    // "бин" matches the five Бинт lines, one in receipt 1 and four in receipt 2, regardless of
    // case.
    EXPECT_EQ(sales(byName).size(), 5);
}

TEST_F(KartotekaSqlTest, MovementKindsSignsClientsAndEqualBatches)
{
    // Two equal batches of one document, and Аспирин of the second maker.
    db.stockLine({13, 1, 1, 1, 5, 5, 0, 40, 90});
    db.stockLine({14, 1, 1, 1, 5, 5, 0, 40, 90});
    db.client(0, 0, QStringLiteral("Нулевой"));
    db.client(7, 0, QStringLiteral("Местный"));
    // The padded client name comes back trimmed in NAME_CLIENT.
    db.client(5, 77, QStringLiteral(" Иванов "));
    db.receipt(1, QDateTime(QDate(2026, 3, 2), QTime(11, 0)), 1); // no client
    db.receiptLine(1, 1, 10, 1, 90);
    db.receipt(2, QDateTime(QDate(2026, 3, 3), QTime(11, 0)), 2, 5); // client id 5
    db.receiptLine(2, 2, 12, 2, 118.5);
    db.receipt(-3, QDateTime(QDate(2026, 3, 3), QTime(12, 0)), 3); // a write-off
    db.receiptLine(3, -3, 10, 1, 90);
    db.receipt(4, QVariant(), QVariant()); // open, no payment type
    db.receiptLine(4, 4, 11, 1, 95);
    tr.start();

    const QList<QVariantMap> rows = movements(1);
    ASSERT_EQ(rows.size(), 9) << "5 stock lines, 4 receipt lines";
    // Open receipt first (no date), then by date, stock lines before sales, TYPE_DOC descending.
    EXPECT_EQ(column(rows, QStringLiteral("NUM_DOC")),
              (QStringList{QStringLiteral("4"), QStringLiteral("101"), QStringLiteral("101"), QStringLiteral("101"), QStringLiteral("101"), QStringLiteral("1"),
                           QStringLiteral("2"), QStringLiteral("-3"), QStringLiteral("102")}));
    // TYPE_DOC is 0 for a stock line, 1 for a sale and -1 for a write-off.
    EXPECT_EQ(column(rows, QStringLiteral("TYPE_DOC")),
              (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
                           QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("0")}));
    EXPECT_EQ(rows[0].value(QStringLiteral("NAME_CLIENT")).toString(), QString());
    EXPECT_EQ(rows[1].value(QStringLiteral("NAME_CLIENT")).toString(), QStringLiteral("Поставщик"));
    // A sale's NAME_CLIENT is the client name, a slash and the payment kind; with no client, the
    // part before the slash is empty.
    EXPECT_EQ(rows[5].value(QStringLiteral("NAME_CLIENT")).toString(), QStringLiteral("/Наличными"));
    EXPECT_EQ(rows[6].value(QStringLiteral("NAME_CLIENT")).toString(), QStringLiteral("Иванов/Безналом"));
    EXPECT_EQ(rows[7].value(QStringLiteral("NAME_CLIENT")).toString(), QStringLiteral("/Списание"));
    EXPECT_DOUBLE_EQ(rows[6].value(QStringLiteral("QNT_RASHOD")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(rows[6].value(QStringLiteral("QNT_PRIHOD")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(rows[6].value(QStringLiteral("PRICE_ROZN")).toDouble(), 118.5);
    EXPECT_DOUBLE_EQ(rows[6].value(QStringLiteral("PRICE_DISTR")).toDouble(), 60);
    EXPECT_EQ(rows[8].value(QStringLiteral("DATA_DOC")).toDate(), QDate(2026, 4, 20));
    EXPECT_DOUBLE_EQ(rows[8].value(QStringLiteral("QNT_PRIHOD")).toDouble(), 2.5);
    for (const QVariantMap &row : rows)
        EXPECT_EQ(row.value(QStringLiteral("CUR_OSTATOK")).toInt(), 0);
}

TEST(KartotekaTexts, KindsAndQuantities)
{
    // Each document kind maps to a word.
    EXPECT_EQ(kartotekasql::movementKindText(-1), QStringLiteral("Списание"));
    EXPECT_EQ(kartotekasql::movementKindText(0), QStringLiteral("Приход"));
    EXPECT_EQ(kartotekasql::movementKindText(1), QStringLiteral("Расход"));
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // Quantities use the locale's decimal separator, three decimals and no grouping, and zero or
    // negative values give empty text.
    EXPECT_EQ(kartotekasql::movementQuantityText(2.5, ru), QStringLiteral("2,500"));
    EXPECT_EQ(kartotekasql::movementQuantityText(1234.5, ru), QStringLiteral("1234,500"));
    EXPECT_EQ(kartotekasql::movementQuantityText(0, ru), QString());
    EXPECT_EQ(kartotekasql::movementQuantityText(-1, ru), QString());
}
