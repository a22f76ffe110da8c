/*
 * Seeds stock lines with prices, balances, reserves and barcodes, and fills the TBL_ASSORTIMENT
 * snapshot. Each test then opens the list query through stocklistsql::open with a parsed
 * StockSearch and loads it into a StockRowsModel. The tests check which IDs each search text
 * finds, which lines the list keeps by their free and reserved quantity, the row order and the
 * columns, and that the stock value sums leave out a huge balance.
 */
#include "data/stock/StockListSql.h"
#include "data/stock/StockRowsModel.h"
#include "platform/db/Statement.h"
#include "tests/data/stock/fixture/StockFixture.h"

#include <gtest/gtest.h>

using stocktest::StockDatabase;
using stocktest::StockLineSeed;

namespace {

class StockListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Builds a seed with a balance of 1 unless one is given; the seeds[] indices below are
        // positions in this list, not IDs.
        auto line = [](int id, const char *name, double price, double balance = 1) {
            StockLineSeed s;
            s.id = id;
            s.tradeName = QString::fromUtf8(name);
            s.priceRozn = price;
            s.qntBalance = balance;
            return s;
        };
        QList<StockLineSeed> seeds{
            line(1, "Аспирин 100мг таб.", 150.00, 5),
            line(2, "АСПИРИН кардио 100", 150.99, 2),
            line(3, "Аспирин 500", 149.99),
            line(4, "Парацетамол", 151.00),
            line(5, "Скидка 50% крем", 80),
            line(6, "Скидка 500 крем", 80),
            line(7, "Крем_гель", 80),
            line(8, "КремXгель", 80),
            line(9, "Микстура", 150.50),
            line(10, "Восьмой код", 10),
            line(11, "Чужая этикетка", 10),
            line(12345, "Этикеточный", 10),
            line(-77, "Оприходованный", 10),
            line(0, "Нулевой", 10),
        };
        // Index 3 is ID 4, index 9 is ID 10 and index 10 is ID 11.
        seeds[3].ean13 = "4601234567893";
        seeds[9].ean13 = "46012340";
        seeds[10].ean13 = "2000000123455";
        db.addStockLines(seeds);

        // With a fasovka of 10, half a unit is 0.05: this line's 0.06 in all clears it, while the
        // next line's 0.04 does not.
        StockLineSeed parts = line(20, "Части листаются", 10, 0.04);
        parts.qntReserved = 0.02;
        parts.fasovka = 10;
        StockLineSeed tooFewParts = line(21, "Части не листаются", 10, 0.03);
        tooFewParts.qntReserved = 0.01;
        tooFewParts.fasovka = 10;
        StockLineSeed empty = line(22, "Пусто", 10, 0);
        StockLineSeed reserved = line(23, "Всё в резерве", 10, 0);
        reserved.qntReserved = 2;
        db.addStockLines({parts, tooFewParts, empty, reserved});

        tr.start();
        StockDatabase::fillAssortiment(db.attachment(), tr);
        // A snapshot row whose stock line is gone.
        fb::Statement gone(db.attachment(), tr, "insert into TBL_ASSORTIMENT (ID, TRADE_NAME, QNT_BALANCE) values (30, 'Пропал', 5)");
        gone.execute();
        // commitRetaining keeps tr open, so the searches below read through the same transaction.
        tr.commitRetaining();
    }

    QList<int> search(const QString &text)
    {
        fb::Statement st(db.attachment(), tr);
        // The IDs are sorted afterwards, so the comparison ignores the list's own order.
        stocklistsql::open(st, StockSearch::parse(text));
        StockRowsModel rows;
        rows.load(st);
        QList<int> ids;
        for (int r = 0; r < rows.rowCount(); ++r)
            ids << rows.value(r, "ID").toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    StockDatabase db;
    fb::Transaction tr{db.attachment()};
};

} // namespace

TEST_F(StockListTest, SearchesByWordsPriceAndBarcode)
{
    const struct
    {
        const char *text;
        QList<int> ids;
    } cases[] = {
        {"аспирин,100", {1, 2}},
        {"\"аспирин", {1, 2, 3}},
        {"АсПиРиН", {1, 2, 3}},
        {"кардио. аспирин", {2}},
        {"150", {1, 2, 9}},
        {"150,5", {1, 2, 9}},
        {"150.5", {1, 2, 9}},
        {"151", {4}},
        {"4601234567893", {4}}, // not line 0
        {"2000000123455", {11, 12345}},
        {"2100000000777", {-77}},
        {"46012340", {10}},
        {"50%", {5}},
        {"крем_гель", {7}},
        {"нет такого", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(search(QString::fromUtf8(c.text)), c.ids) << c.text;
}

TEST_F(StockListTest, ListsGoodsInPartsAboveHalfAUnit)
{
    // An empty search lists every row that passes the quantity filter.
    const QList<int> all = search(QString());
    EXPECT_TRUE(all.contains(20));  // 0.04 + 0.02 > 0.5 / 10
    EXPECT_FALSE(all.contains(21)); // 0.03 + 0.01 is not
    EXPECT_FALSE(all.contains(22));
    EXPECT_TRUE(all.contains(23));  // the reserve counts
    EXPECT_FALSE(all.contains(30)); // no stock line behind it
    EXPECT_TRUE(all.contains(0));
}

TEST_F(StockListTest, ListIsOrderedByLowerCasedNameWithItsColumns)
{
    fb::Statement st(db.attachment(), tr);
    stocklistsql::open(st, StockSearch::parse("аспирин"));
    StockRowsModel rows;
    rows.load(st);
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.value(0, "ID").toInt(), 1); // digits sort before letters
    EXPECT_EQ(rows.value(1, "ID").toInt(), 3);
    EXPECT_EQ(rows.value(2, "ID").toInt(), 2);
    // The full column list in select order; the first row carries the fixture's supplier name and
    // a SELECTEDQNT of 0.
    EXPECT_EQ(rows.fields(),
              (QStringList{"ID", "TRADE_NAME_ID", "TRADE_NAME", "FABR_NAME_ID", "FABR_NAME", "PRICE_DISTR", "PRICE_ROZN", "QNT_BALANCE", "EAN13", "SERIES",
                           "GDATE", "MNN_NAME", "IS_GNVLS", "SELECTEDQNT", "QNT_RESERVED", "FASOVKA", "DISTRIB_DATA_DOC", "DISTRIB_NAME"}));
    EXPECT_EQ(rows.value(0, "DISTRIB_NAME").toString(), QString("Поставщик"));
    EXPECT_EQ(rows.value(0, "SELECTEDQNT").toDouble(), 0.0);
}

TEST_F(StockListTest, StockValueSkipsHugeBalances)
{
    // Emptying the stock lines first leaves only the two lines below for the fill to copy.
    StockDatabase::exec(db.attachment(), "delete from TBL_PRIHOD_DOC_LINES");
    StockLineSeed a;
    a.id = 1;
    a.tradeName = "A";
    a.priceDistr = 10;
    a.priceRozn = 15;
    a.qntBalance = 2;
    StockLineSeed huge = a;
    huge.id = 2;
    // The sums 20 = 2 × 10 and 30 = 2 × 15 show that the line of 2000000 is left out entirely.
    huge.qntBalance = 2000000;
    db.addStockLines({a, huge});
    StockDatabase::fillAssortiment(db.attachment(), tr);
    fb::Statement sum(db.attachment(), tr, stocklistsql::sumOstatka());
    sum.execute();
    ASSERT_TRUE(sum.next());
    EXPECT_DOUBLE_EQ(sum.value("SUM_DISTR").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(sum.value("SUM_ROZN").toDouble(), 30.0);
}
