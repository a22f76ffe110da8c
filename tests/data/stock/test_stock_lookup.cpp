// The stock lookup without a window: the search of the receipt, the invoice and the
// goods picker over a real snapshot, and the pick's rule.
#include "data/stock/StockLookup.h"
#include "tests/data/stock/fixture/StockFixture.h"

#include <gtest/gtest.h>

using stock::StockPick;
using stocktest::lineSeed;
using stocktest::StockDatabase;
using stocktest::StockLineSeed;

namespace {

// Six stock lines in the snapshot: two share one barcode, and one has nothing free but a reserve.
// The chooser records the text and the row IDs it was offered, and answers with chosen.
class StockLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // lineSeed takes the ID, name, balance, retail price and barcode, as the picks and the
        // price case below show.
        StockLineSeed reservedOnly = lineSeed(6, "Йод", 0, 30, "4600000000060");
        reservedOnly.qntReserved = 2;
        db.addStockLines({lineSeed(1, "Аспирин", 5, 150, "4600000000015"), lineSeed(2, "Аспирин кардио", 0.5, 150.4, "4600000000022"),
                          lineSeed(3, "Бинт", 3, 40, "4600000000039"), lineSeed(4, "Бинт стерильный", 2, 45, "4600000000039"),
                          lineSeed(12345, "Этикеточный", 1, 10), reservedOnly});
        fillTr.start();
        StockDatabase::fillAssortiment(db.attachment(), fillTr);
        lookup.setChooser([this](const QString &text, const StockRowsModel &rows) {
            offered.append(text);
            QList<int> ids;
            for (int r = 0; r < rows.rowCount(); ++r)
                ids << rows.value(r, "ID").toInt();
            offeredIds.append(ids);
            return chosen;
        });
    }

    StockDatabase db;
    fb::Transaction fillTr{db.attachment()};
    stock::StockLookup lookup{db.attachment()};
    // {4, 2} matches no pick made without the chooser, so each case shows whether the chooser
    // answered.
    std::optional<StockPick> chosen = StockPick{4, 2};
    QStringList offered;
    QList<QList<int>> offeredIds;
};

TEST_F(StockLookupTest, OneRowByBarcodeIsTakenAnyOtherListGoesToThePicker)
{
    const std::optional<StockPick> none;
    // One row found by barcode is taken at once with its pick quantity, either one pack or the
    // smaller balance. A barcode row with no free balance gives nothing. Several rows, or a search
    // by name or price even with one row, go to the chooser.
    const struct
    {
        const char *name;
        const char *text;
        std::optional<StockPick> pick;
        QList<int> offered; // the rows the picker is offered, none when not asked
    } cases[] = {
        {"one row by barcode: one pack", "4600000000015", StockPick{1, 1}, {}},
        {"one row by barcode: a part of a pack", "4600000000022", StockPick{2, 0.5}, {}},
        {"an internal label barcode", "2000000123455", StockPick{12345, 1}, {}},
        {"one row by barcode without free balance", "4600000000060", none, {}},
        {"several rows by barcode", "4600000000039", StockPick{4, 2}, {3, 4}},
        {"a name", "аспирин", StockPick{4, 2}, {1, 2}},
        {"a name of one row still asks", "стерильный", StockPick{4, 2}, {4}},
        {"a price", "150", StockPick{4, 2}, {1, 2}},
        {"nothing found", "4699999999999", none, {}},
        {"no word found", "вата", none, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        offered.clear();
        offeredIds.clear();
        // The second argument says whether the document's tab is shown.
        EXPECT_EQ(lookup.pick(QString::fromUtf8(c.text), true), c.pick);
        if (c.offered.isEmpty()) {
            EXPECT_TRUE(offered.isEmpty());
        } else {
            EXPECT_EQ(offered, QStringList{QString::fromUtf8(c.text)});
            EXPECT_EQ(offeredIds, QList<QList<int>>{c.offered});
        }
    }
}

TEST_F(StockLookupTest, PickerClosedWithoutAChoiceAddsNothing)
{
    // Closing without a choice gives an empty optional, though the chooser was still asked once.
    chosen.reset();
    EXPECT_EQ(lookup.pick("бинт", true), std::nullopt);
    EXPECT_EQ(offered.size(), 1);
}

// With the document's tab hidden the current row is taken without the picker: the
// stock line current before when the search finds it again, else the first.
TEST_F(StockLookupTest, DocumentHiddenTakesTheCurrentRow)
{
    EXPECT_EQ(lookup.pick("аспирин", false), (StockPick{1, 1}));
    EXPECT_EQ(lookup.pick("кардио", false), (StockPick{2, 0.5}));
    EXPECT_EQ(lookup.pick("аспирин", false), (StockPick{2, 0.5}));
    EXPECT_EQ(lookup.pick("бинт", false), (StockPick{3, 1}));
    EXPECT_EQ(lookup.pick("вата", false), std::nullopt);
    EXPECT_TRUE(offered.isEmpty());
}

TEST_F(StockLookupTest, SearchAnswersTheRowsAndTellsThePickApart)
{
    QStringList searched;
    int pickSearches = 0;
    QObject::connect(&lookup, &stock::StockLookup::searched, [&](const QString &text) { searched << text; });
    QObject::connect(&lookup, &stock::StockLookup::pickSearched, [&] { ++pickSearches; });
    // search answers the lookup's own rows; the later pick replaces them, since rows() then holds
    // a single row.
    const StockRowsModel &rows = lookup.search("бинт");
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.value(0, "ID").toInt(), 3);
    EXPECT_TRUE(lookup.lastSearch().words == QStringList{"бинт"});
    EXPECT_EQ(searched, QStringList{"бинт"});
    // A pick signals pickSearched, not searched, so searched counts only the calls to search.
    lookup.pick("4600000000015", true);
    EXPECT_EQ(searched.size(), 1);
    EXPECT_EQ(pickSearches, 1);
    EXPECT_EQ(lookup.rows().rowCount(), 1);
}

// The lookup reads what another attachment committed, and nothing it has not.
TEST_F(StockLookupTest, StockLineChangedByAnotherAttachmentIsFoundAsCommitted)
{
    lookup.search("бинт");
    fb::Attachment other(db.attachment().client());
    other.connect(db.database().options());
    fb::Transaction tr(other);
    tr.start();
    fb::Statement reserve(other, tr, "update TBL_PRIHOD_DOC_LINES set QNT_RESERVED = 1, FASOVKA = 10 where ID = 3");
    reserve.execute();
    const auto listed = [this](int id, const char *field) { return lookup.rows().value(lookup.rows().rowOfId(id), field); };

    lookup.search("бинт");
    EXPECT_DOUBLE_EQ(listed(3, "QNT_RESERVED").toDouble(), 0);
    EXPECT_TRUE(listed(3, "FASOVKA").isNull());
    tr.commit();
    lookup.search("бинт");
    EXPECT_DOUBLE_EQ(listed(3, "QNT_RESERVED").toDouble(), 1);
    EXPECT_EQ(listed(3, "FASOVKA").toInt(), 10);

    // A stock line another attachment removed is no longer found.
    StockDatabase::exec(other, "delete from TBL_PRIHOD_DOC_LINES where ID = 4");
    EXPECT_EQ(lookup.pick("4600000000039", true), (StockPick{3, 1}));
    EXPECT_TRUE(offered.isEmpty());
}

TEST(StockPickRule, ByListDocumentAndSender)
{
    using stock::PickRule;
    // Each row gives the row count, whether the search was by barcode, whether the document is
    // shown and whether the call came from the grid. Here zero rows give Nothing. A single barcode
    // row, a hidden document or a call from the grid takes the current row. Otherwise the chooser
    // is asked.
    const struct
    {
        int rows;
        bool byEan13, documentShown, fromGrid;
        PickRule rule;
    } cases[] = {
        {0, true, true, false, PickRule::Nothing},     {0, false, false, true, PickRule::Nothing}, {1, true, true, false, PickRule::TakeCurrent},
        {2, true, true, false, PickRule::Choose},      {1, false, true, false, PickRule::Choose},  {3, false, false, false, PickRule::TakeCurrent},
        {3, false, true, true, PickRule::TakeCurrent},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stock::pickRule(c.rows, c.byEan13, c.documentShown, c.fromGrid), c.rule) << c.rows << c.byEan13 << c.documentShown << c.fromGrid;
}

} // namespace
