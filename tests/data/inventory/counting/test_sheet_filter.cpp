#include "tests/data/inventory/counting/CountingFixture.h"
#include "data/inventory/counting/SheetFilter.h"
#include "data/inventory/counting/SheetRows.h"
#include "platform/db/SqlTemplate.h"
#include "platform/db/Statement.h"

#include <gtest/gtest.h>

using namespace counting;
using countingtest::CountingDatabase;
using stocktest::StockLineSeed;

namespace {

class SheetFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The series argument is ignored; SetUp sets the series with separate updates instead.
        // Every line gets a book quantity of 5, which the view filters compare against.
        auto line = [](int id, const char *name, double price, const char *ean = "", const char *series = "") {
            StockLineSeed s;
            s.id = id;
            s.tradeName = QString::fromUtf8(name);
            s.priceRozn = price;
            s.qntBalance = 5;
            s.ean13 = QString::fromUtf8(ean);
            Q_UNUSED(series);
            return s;
        };
        // The ids and names come in pairs that differ by one character: 4 and 5 by "%" against
        // "0", and 6 and 7 by "_" against "X". Id 12345 carries an internal barcode.
        db.addStockLines({line(1, "Аспирин 100мг", 150.00, "4600000000015"), line(2, "Аспирин кардио", 150.99, "4600000000022"), line(12345, "Этикеточный", 10),
                          line(4, "Скидка 50% крем", 80), line(5, "Скидка 500 крем", 80), line(6, "Крем_гель", 20), line(7, "КремXгель", 20)});
        for (int id : {1, 2, 12345, 4, 5, 6, 7})
            rowOf[id] = db.addSheetRow(id);
        // The series is written to both the stock line and its sheet row.
        stocktest::StockDatabase::exec(db.attachment(), "update TBL_PRIHOD_DOC_LINES set SERIES_TOVAR = 'AB-77' where ID = 2");
        stocktest::StockDatabase::exec(db.attachment(), QStringLiteral("update TBL_INVENTARIZATION set SERIES_TOVAR = 'AB-77'"
                                                                       " where PRIHOD_DOC_TOVAR = 2"));
    }

    // The stock lines the filter lists.
    QList<int> listed(const SheetFilterInput &input)
    {
        fb::SqlTemplate sql(countingtest::sheetSelect());
        SheetFilter::addConditions(sql);
        const SheetFilter filter = SheetFilter::build(input);
        filter.apply(sql);
        fb::Statement select(db.attachment(), db.tr(), sql.expand());
        // Values are bound after the statement is created from the expanded SQL.
        filter.bind(select);
        select.execute();
        QList<int> lines;
        while (select.next())
            lines.append(select.value(QStringLiteral("PRIHOD_DOC_TOVAR")).toInt());
        select.close();
        // Sorting makes the comparison independent of the query's row order.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    static SheetFilterInput text(const char *t)
    {
        SheetFilterInput in;
        in.filterText = QString::fromUtf8(t);
        return in;
    }

    CountingDatabase db;
    QHash<int, qint64> rowOf;
};


}

TEST_F(SheetFilterTest, FilterTextsListTheirRows)
{
    struct Case
    {
        const char *text;
        QList<int> lines;
    };
    const Case cases[] = {
        {"", {1, 2, 4, 5, 6, 7, 12345}},
        {"аспирин кардио", {2}},
        {"  АСПИРИН  ", {1, 2}},
        {"50%", {4}},               // a percent sign is no wildcard
        {"крем_гель", {6}},         // nor an underscore
        {"скидка-крем", {4, 5}},    // a hyphen separates words
        {"2000000123455", {12345}}, // the internal barcode of stock line 12345
        {"4600000000015", {1}},
        {"4600000000099", {}},
        {"o'; drop table TBL_INVENTARIZATION; --", {}},
    };
    // Each failing case reports its filter text.
    for (const Case &c : cases)
        EXPECT_EQ(listed(text(c.text)), c.lines) << c.text;
    // Even after the text that contains SQL, the sheet still holds its seven rows.
    EXPECT_EQ(db.sheet().size(), 7);
}

TEST_F(SheetFilterTest, PriceSeriesAndViews)
{
    SheetFilterInput in;
    // Price text "150" lists both the line priced 150.00 and the one priced 150.99.
    in.extraText = QStringLiteral("150");
    EXPECT_EQ(listed(in), (QList<int>{1, 2}));
    in.extraText = QStringLiteral("80");
    EXPECT_EQ(listed(in), (QList<int>{4, 5}));
    in.extraKind = ExtraFilterKind::Series;
    // "b-7" lists the line with series AB-77, regardless of letter case.
    in.extraText = QStringLiteral("b-7");
    EXPECT_EQ(listed(in), (QList<int>{2}));

    SheetRows rows(db.attachment(), db.tr());
    rows.setRealBalance(rowOf[1], 5); // as on the books
    rows.setRealBalance(rowOf[4], 2);
    SheetFilterInput view;
    view.view = SheetView::Entered;
    // Entered lists the rows that had a count set. Changed lists the rows whose count differs from
    // the book quantity of 5, so row 1, counted at 5, is left out.
    EXPECT_EQ(listed(view), (QList<int>{1, 4}));
    view.view = SheetView::Changed;
    EXPECT_EQ(listed(view), (QList<int>{2, 4, 5, 6, 7, 12345}));
}

TEST_F(SheetFilterTest, AllCountedToZeroOrToTheBook)
{
    SheetRows rows(db.attachment(), db.tr());
    // Two calls add up to 2 instead of replacing the value, and they also stamp DT_SAVED.
    rows.addToRealBalance(rowOf[1], 1);
    rows.addToRealBalance(rowOf[1], 1);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select REAL_BALANCE from TBL_INVENTARIZATION where PRIHOD_DOC_TOVAR = 1")).toDouble(), 2);
    EXPECT_FALSE(db.scalar(QStringLiteral("select DT_SAVED from TBL_INVENTARIZATION where PRIHOD_DOC_TOVAR = 1")).isNull());
    // true copies the book quantity into all seven rows, and false sets every count to zero.
    rows.setAllRealBalance(true);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_INVENTARIZATION where REAL_BALANCE = CUR_BALANCE")).toInt(), 7);
    rows.setAllRealBalance(false);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_INVENTARIZATION where REAL_BALANCE = 0")).toInt(), 7);
    EXPECT_EQ(rows.findByEan13(QStringLiteral("4600000000022")), rowOf[2]);
    EXPECT_EQ(rows.findByPrihod(12345), rowOf[12345]);
    // An unknown stock line gives an empty optional.
    EXPECT_FALSE(rows.findByPrihod(999).has_value());
}
