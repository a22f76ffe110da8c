#include "data/inventory/counting/CountingRules.h"
#include "data/inventory/counting/SheetFilter.h"

#include <gtest/gtest.h>

using namespace counting;

TEST(CountingRules, BigValueLimitIsExclusive)
{
    EXPECT_FALSE(isBigValue(10'000'000.0));
    EXPECT_TRUE(isBigValue(10'000'000.01));
    EXPECT_TRUE(isBigValue(4'600'123'456'789.0)); // a barcode typed into a numeric cell
    EXPECT_FALSE(isBigValue(-5));
}

TEST(CountingRules, PortionFiguresAndBack)
{
    const PortionFigures f = portionOf(2.3, 10);
    EXPECT_EQ(f.wholePacks, 2);
    EXPECT_EQ(f.remainingUnits, 3);
    EXPECT_EQ(f.totalUnits, 23);
    EXPECT_DOUBLE_EQ(quantityOfPortion(f.wholePacks, f.remainingUnits, 10), 2.3);
    EXPECT_DOUBLE_EQ(quantityOfPortion(0, 1, 3), 0.3333);
    const PortionFigures nearWhole = portionOf(2.99999, 10);
    EXPECT_EQ(nearWhole.wholePacks, 3);
    EXPECT_EQ(nearWhole.remainingUnits, 0);
}

TEST(CountingRules, FoundDialogConfirmArithmetic)
{
    struct Case
    {
        const char *packs, *parts, *fasovka;
        double expected;
    };
    const Case cases[] = {
        {"2", "5", "10", 2.5}, // whole packs and parts of a pack of 10
        {"2", "5", "1", 2.0},  // parts mean nothing for single packs
        {"2", "5", "x", 2.0},  // pack size no integer: 1
        {"1,5", "", "", 1.5},  // decimal comma in the packs
        {"", "3", "6", 0.5},
        {"abc", "", "10", 0.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(foundCountedQuantity(QString::fromUtf8(c.packs), QString::fromUtf8(c.parts),
                                              QString::fromUtf8(c.fasovka)),
                         c.expected)
            << c.packs << " " << c.parts << " " << c.fasovka;
}

TEST(CountingRules, FoundDialogValidData)
{
    struct Case
    {
        const char *price, *packs, *parts;
        bool valid;
    };
    const Case cases[] = {
        {"10", "1", "", true},
        {"0", "1", "", false},
        {"", "1", "", false},
        {"abc", "1", "", false},
        {"10,5", "0", "", false},
        {"10,5", "0", "2", true},
        {"10", "x", "y", false},
        // Nothing below 0 is counted.
        {"10", "-5", "10", false},
        {"10", "3", "-1", false},
        {"10", "-1", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(foundDataValid(QString::fromUtf8(c.price), QString::fromUtf8(c.packs), QString::fromUtf8(c.parts)),
                  c.valid)
            << c.price << " " << c.packs << " " << c.parts;
}

TEST(SheetFilterRules, InternalBarcodeKeepsASecondDigitOtherThanOne)
{
    EXPECT_EQ(decodeFilterInternalBarcode(QStringLiteral("2000000123455")), 12345);
    EXPECT_EQ(decodeFilterInternalBarcode(QStringLiteral("2100000000777")), -77);
    EXPECT_EQ(decodeFilterInternalBarcode(QStringLiteral("2500000123455")), 0); // beyond an integer
    EXPECT_EQ(decodeFilterInternalBarcode(QStringLiteral("2300001234")), 30000123);
    EXPECT_EQ(decodeFilterInternalBarcode(QStringLiteral("2")), 0);
}

TEST(SheetFilterRules, ConditionsOfTheInput)
{
    SheetFilterInput in;
    in.filterText = QStringLiteral(" 2000000123455 ");
    SheetFilter f = SheetFilter::build(in);
    EXPECT_TRUE(f.byIdPrihod);
    EXPECT_FALSE(f.byEan13);
    EXPECT_EQ(f.prihodDocTovar, 12345);
    EXPECT_TRUE(f.words.isEmpty());

    in.filterText = QStringLiteral("4601234567890");
    f = SheetFilter::build(in);
    EXPECT_TRUE(f.byEan13);
    EXPECT_EQ(f.ean13, QStringLiteral("4601234567890"));

    in.filterText = QStringLiteral("Аспирин-кардио /100\\ 'таб\"");
    in.extraText = QStringLiteral("150");
    in.view = SheetView::Changed;
    f = SheetFilter::build(in);
    EXPECT_EQ(f.words, (QStringList{QStringLiteral("аспирин"), QStringLiteral("кардио"), QStringLiteral("100"),
                                    QStringLiteral("таб")}));
    EXPECT_TRUE(f.byPrice);
    EXPECT_EQ(f.priceFilter, 150);
    EXPECT_TRUE(f.byChanged);
    EXPECT_FALSE(f.byCalced);

    in.extraKind = ExtraFilterKind::Series;
    in.extraText = QStringLiteral("  ab1 ");
    f = SheetFilter::build(in);
    EXPECT_FALSE(f.byPrice);
    EXPECT_TRUE(f.bySeries);
    EXPECT_EQ(f.series, QStringLiteral("ab1"));

    in.extraKind = ExtraFilterKind::Price;
    in.extraText = QStringLiteral("12.5");
    EXPECT_FALSE(SheetFilter::build(in).byPrice); // no integer
}

#include "data/inventory/counting/ScanDecision.h"

TEST(ScanDecisionRules, EnterDecisionTree)
{
    struct Case
    {
        const char *buffer;
        SheetColumn column;
        EnterAction action;
    };
    const Case cases[] = {
        {"", SheetColumn::RealBalance, EnterAction::FocusFilterOrCountColumn},
        {"4600000000015", SheetColumn::Ean13, EnterAction::WriteBarcodeIntoRow},
        {"4600000000015", SheetColumn::RealBalance, EnterAction::LocateBarcode},
        {"2000000123455", SheetColumn::TradeName, EnterAction::LocateBarcode},
        {"46000001", SheetColumn::FabrName, EnterAction::LocateBarcode}, // 8 digits
        {"12", SheetColumn::RealBalance, EnterAction::SaveTypedCell},
        {"AB-1", SheetColumn::Series, EnterAction::SaveTypedCell},
        {"460000000001", SheetColumn::Ean13, EnterAction::SaveTypedCell}, // 12 digits: no barcode
        {"аспирин", SheetColumn::TradeName, EnterAction::FoundGoodsForName},
        {"12", SheetColumn::CurBalance, EnterAction::FoundGoodsForName},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decideEnter(QString::fromUtf8(c.buffer), c.column), c.action) << c.buffer;
}

TEST(ScanDecisionRules, CountOfAScan)
{
    EXPECT_EQ(countOfScan(true, true, false, false), ScanCount::AddOne);
    EXPECT_EQ(countOfScan(true, true, true, false), ScanCount::Drop); // quantity asked: not counted
    EXPECT_EQ(countOfScan(true, true, false, true), ScanCount::Drop);
    EXPECT_EQ(countOfScan(false, true, false, false), ScanCount::Drop); // not in the sheet: no dialog
    EXPECT_EQ(countOfScan(true, false, false, false), ScanCount::AskFoundGoods);
    EXPECT_EQ(countOfScan(false, false, true, true), ScanCount::AskFoundGoods);
}

#include "data/inventory/counting/ScanBuffer.h"

TEST(ScanBufferRules, SearchKeysAndBackspace)
{
    ScanBuffer b;
    for (QChar c : QStringLiteral("46!00\t00ё0000015"))
        b.type(c);
    EXPECT_EQ(b.text(), QStringLiteral("4600000000015"));
    b.backspace();
    b.type(QChar(u'9'));
    EXPECT_EQ(b.text(), QStringLiteral("4600000000019"));
    for (QChar c : QStringLiteral(" %*,-./;\\AzАя"))
        EXPECT_TRUE(isSearchKeyChar(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("Ёё!#\r\n'\""))
        EXPECT_FALSE(isSearchKeyChar(c)) << int(c.unicode());
    b.clear();
    EXPECT_TRUE(b.isEmpty());
    b.backspace(); // nothing to remove
    EXPECT_TRUE(b.isEmpty());
}
