/*
 * Pins the pure rules behind the stock-count screen. These cover the big-value limit, pack and
 * part arithmetic, validation of the found-goods dialog, internal-barcode decoding, sheet filter
 * building, the choice made on Enter from the buffered keys and the column, how a scan is counted,
 * and how numeric cell entry refuses scans and oversized values. KeyPace supplies a fake clock
 * that ScanBuffer and NumberEntry read, so each case chooses the gap between keys and, with it,
 * whether the keys came at scanner speed. Most tests are case tables that stream their inputs when
 * an expectation fails.
 */
#include "data/inventory/counting/CountingRules.h"
#include "data/inventory/counting/SheetFilter.h"

#include <gtest/gtest.h>

using namespace counting;

TEST(CountingRules, BigValueLimitIsExclusive)
{
    // The limit is 10 000 000 and is itself allowed. Only values above it are big, and negatives
    // never are.
    EXPECT_FALSE(isBigValue(10'000'000.0));
    EXPECT_TRUE(isBigValue(10'000'000.01));
    EXPECT_TRUE(isBigValue(4'600'123'456'789.0)); // a barcode typed into a numeric cell
    EXPECT_FALSE(isBigValue(-5));
}

TEST(CountingRules, PortionFiguresAndBack)
{
    // 2.3 packs of 10 make 23 units: 2 whole packs and 3 left. 2.99999 rounds to 30 units, giving
    // 3 packs and 0 left instead of 2 and 9. Going back, 1 unit of a pack of 3 gives 0.3333, so
    // the quotient is kept to four decimals.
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

// The result is packs plus parts over the pack size: 2 packs and 5 parts of 10 give 2.5, and 3
// parts of 6 give 0.5. A pack size of 1, or one that is not an integer, makes parts count for
// nothing. A decimal comma is read, and unreadable packs give 0.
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
        {"", "3", "6", 0.5},   {"abc", "", "10", 0.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(foundCountedQuantity(QString::fromUtf8(c.packs), QString::fromUtf8(c.parts), QString::fromUtf8(c.fasovka)), c.expected)
            << c.packs << " " << c.parts << " " << c.fasovka;
}

// Valid data needs a positive price and a positive count from packs or parts. A negative or
// unreadable count fails, and so does a price, pack count or part count above 10 000 000. Exactly
// 10 000 000 passes.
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
        // Above the limit: a scan or a slip of the keys.
        {"10", "123456789", "", false},
        {"10", "99999999999", "1", false},
        {"10", "1", "10000001", false},
        {"46000000", "1", "", false},
        {"10000000", "10000000", "", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(foundDataValid(QString::fromUtf8(c.price), QString::fromUtf8(c.packs), QString::fromUtf8(c.parts)), c.valid)
            << c.price << " " << c.packs << " " << c.parts;
}

// Each line pins the decoded value the filter expects. A result beyond an integer and a lone first
// digit both give 0.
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
    // The code decodes as 12345 once the spaces are trimmed, so the filter uses the stock line and
    // not the EAN. Another 13-digit code filters by EAN.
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
    // Free text is lowercased and split at hyphens, slashes, backslashes, quotes and spaces. With
    // the default extra kind, 150 becomes a price filter, and the Changed view sets only
    // byChanged.
    f = SheetFilter::build(in);
    EXPECT_EQ(f.words, (QStringList{QStringLiteral("аспирин"), QStringLiteral("кардио"), QStringLiteral("100"), QStringLiteral("таб")}));
    EXPECT_TRUE(f.byPrice);
    EXPECT_EQ(f.priceFilter, 150);
    EXPECT_TRUE(f.byChanged);
    EXPECT_FALSE(f.byCalced);

    // With the series kind, the extra text becomes a trimmed series and no longer a price.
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

#include "data/inventory/counting/ScanBuffer.h"

namespace {

// Keys `gapMs` apart on a clock of the test's own.
struct KeyPace
{
    // Starts at 1000 ms, and only the test moves it forward.
    qint64 now = 1000;
    KeyClock clock()
    {
        // The lambda reads now through this, so the KeyPace must outlive any buffer or entry that
        // holds the clock.
        return [this] { return now; };
    }
    // Each key is stamped with the current time before the clock advances, so gapMs is the spacing
    // between consecutive keys.
    void type(ScanBuffer &b, const QString &text, qint64 gapMs)
    {
        for (QChar c : text) {
            b.type(c);
            now += gapMs;
        }
    }
};

}

TEST(ScanDecisionRules, EnterDecisionTree)
{
    // 5 ms between keys stands for a scanner and 150 ms for typing. An empty buffer moves focus.
    // 13 digits in the EAN column are written into the row however fast they came. An 8- or
    // 13-digit barcode is located from other columns, except that when typed into the series,
    // balance or date cell it is saved as typed. Short or non-digit input at scanner speed is
    // saved. 12 digits are no barcode. Text typed into the trade name or current balance column
    // opens the found-goods search.
    constexpr qint64 kScanner = 5, kTyped = 150;
    struct Case
    {
        const char *buffer;
        qint64 gapMs;
        SheetColumn column;
        EnterAction action;
    };
    const Case cases[] = {
        {"", kScanner, SheetColumn::RealBalance, EnterAction::FocusFilterOrCountColumn},
        {"4600000000015", kScanner, SheetColumn::Ean13, EnterAction::WriteBarcodeIntoRow},
        {"4600000000015", kTyped, SheetColumn::Ean13, EnterAction::WriteBarcodeIntoRow},
        {"4600000000015", kScanner, SheetColumn::RealBalance, EnterAction::LocateBarcode},
        {"2000000123455", kScanner, SheetColumn::TradeName, EnterAction::LocateBarcode},
        {"46000001", kScanner, SheetColumn::FabrName, EnterAction::LocateBarcode}, // 8 digits
        {"46000001", kScanner, SheetColumn::Series, EnterAction::LocateBarcode},
        // Typed into a lookup column a barcode is still one; into a value cell it is the value.
        {"4600000000015", kTyped, SheetColumn::TradeName, EnterAction::LocateBarcode},
        {"46000001", kTyped, SheetColumn::Series, EnterAction::SaveTypedCell},
        {"4600000000015", kTyped, SheetColumn::Series, EnterAction::SaveTypedCell},
        {"00012344", kTyped, SheetColumn::RealBalance, EnterAction::SaveTypedCell},
        {"12345678", kTyped, SheetColumn::GDate, EnterAction::SaveTypedCell},
        {"12", kScanner, SheetColumn::RealBalance, EnterAction::SaveTypedCell},
        {"AB-1", kScanner, SheetColumn::Series, EnterAction::SaveTypedCell},
        {"460000000001", kScanner, SheetColumn::Ean13, EnterAction::SaveTypedCell}, // 12 digits: no barcode
        {"аспирин", kTyped, SheetColumn::TradeName, EnterAction::FoundGoodsForName},
        {"12", kTyped, SheetColumn::CurBalance, EnterAction::FoundGoodsForName},
    };
    for (const Case &c : cases) {
        // A fresh clock and buffer for each case keep one case's timing out of the next.
        KeyPace pace;
        ScanBuffer b(pace.clock());
        pace.type(b, QString::fromUtf8(c.buffer), c.gapMs);
        EXPECT_EQ(decideEnter(b, c.column), c.action) << c.buffer << " every " << c.gapMs << " ms";
    }
}

TEST(ScanBufferRules, PaceOfTheKeysTellsAScan)
{
    // Twelve gaps follow the first key, making 13 keys, so isScan should equal scanner speed. A
    // gap of exactly kScannerKeyGapMs still counts as scanner speed and one millisecond more does
    // not. One stall among short gaps does not spoil a scan, and a single key never counts as one.
    struct Case
    {
        const char *name;
        QList<qint64> gaps; // before each key after the first
        bool scanner;
    };
    const QList<Case> cases{
        {"scanner", QList<qint64>(12, 3), true},
        {"scanner at the limit", QList<qint64>(12, kScannerKeyGapMs), true},
        {"fast typing", QList<qint64>(12, 90), false},
        {"just above the limit", QList<qint64>(12, kScannerKeyGapMs + 1), false},
        // The window stalled once in the middle of a scan.
        {"stalled scan", {2, 2, 2, 2, 2, 300, 2, 2, 2, 2, 2, 2}, true},
        {"one key", {}, false},
    };
    for (const Case &c : cases) {
        KeyPace pace;
        ScanBuffer b(pace.clock());
        b.type(QChar(u'4'));
        for (qint64 gap : c.gaps) {
            pace.now += gap;
            b.type(QChar(u'0'));
        }
        EXPECT_EQ(b.cameAtScannerSpeed(), c.scanner) << c.name;
        EXPECT_EQ(b.isScan(), c.scanner && b.text().size() == 13) << c.name;
    }
    // Keys stamped with the time they came, and a removed key takes its time with it.
    ScanBuffer b;
    for (int i = 0; i < 8; ++i)
        b.type(QChar(u'1'), 100 + i * 5);
    EXPECT_TRUE(b.isScan());
    b.type(QChar(u'2'), 5000);
    EXPECT_FALSE(b.isScan());
    b.backspace();
    EXPECT_TRUE(b.isScan());
    b.clear();
    // After clear there are no keys left, so there is no pace to judge.
    EXPECT_FALSE(b.cameAtScannerSpeed());
}

TEST(ScanDecisionRules, CountOfAScan)
{
    // With the second flag clear, the found-goods dialog is asked whatever the other flags are.
    // With it set, one is added only when the first flag is set and the third and fourth are
    // clear; every other case is dropped.
    EXPECT_EQ(countOfScan(true, true, false, false), ScanCount::AddOne);
    EXPECT_EQ(countOfScan(true, true, true, false), ScanCount::Drop); // quantity asked: not counted
    EXPECT_EQ(countOfScan(true, true, false, true), ScanCount::Drop);
    EXPECT_EQ(countOfScan(false, true, false, false), ScanCount::Drop); // not in the sheet: no dialog
    EXPECT_EQ(countOfScan(true, false, false, false), ScanCount::AskFoundGoods);
    EXPECT_EQ(countOfScan(false, false, true, true), ScanCount::AskFoundGoods);
}

TEST(ScanBufferRules, SearchKeysAndBackspace)
{
    ScanBuffer b;
    // Keys outside the search set, here the exclamation mark, tab and ё, are dropped as they are
    // typed, which leaves 13 digits.
    for (QChar c : QStringLiteral("46!00\t00ё0000015"))
        b.type(c);
    EXPECT_EQ(b.text(), QStringLiteral("4600000000015"));
    b.backspace();
    b.type(QChar(u'9'));
    EXPECT_EQ(b.text(), QStringLiteral("4600000000019"));
    // Space, some punctuation and both Latin and Cyrillic letters pass. Ё and ё, the exclamation
    // mark, #, quotes and line breaks do not.
    for (QChar c : QStringLiteral(" %*,-./;\\AzАя"))
        EXPECT_TRUE(isSearchKeyChar(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("Ёё!#\r\n'\""))
        EXPECT_FALSE(isSearchKeyChar(c)) << int(c.unicode());
    b.clear();
    EXPECT_TRUE(b.isEmpty());
    b.backspace(); // nothing to remove
    EXPECT_TRUE(b.isEmpty());
}

#include "data/inventory/counting/NumberEntry.h"

TEST(NumberEntryRules, ScansAndBigValuesGiveBackTheKeptValue)
{
    using Verdict = NumberEntry::Verdict;
    struct Case
    {
        const char *name;
        const char *keys;
        qint64 gapMs;
        const char *text; // what the field holds when left
        Verdict verdict;
    };
    // Each entry begins by keeping "1", with keys 4 ms apart for a scan and 150 ms for typing.
    // Fast eight- or thirteen-digit runs are refused as a scan even when the field holds more
    // text. Typed values above 10 000 000 are too big, and so is a big value set without any keys.
    // Anything else is taken and becomes the kept value, while refused entries leave "1" kept.
    const Case cases[] = {
        {"scanned barcode", "00012344", 4, "00012344", Verdict::Scan},
        {"scanned barcode after the kept text", "4600000000015", 4, "14600000000015", Verdict::Scan},
        {"typed number above the limit", "123456789", 150, "123456789", Verdict::TooBig},
        {"typed eight digits, within the limit", "00012344", 150, "00012344", Verdict::Taken},
        {"the limit itself", "10000000", 150, "10000000", Verdict::Taken},
        {"fast short number", "25", 4, "25", Verdict::Taken},
        {"typed decimal", "12,5", 150, "12,5", Verdict::Taken},
        {"nothing typed, a big value set", "", 0, "46000000", Verdict::TooBig},
    };
    for (const Case &c : cases) {
        KeyPace pace;
        NumberEntry entry(pace.clock());
        entry.begin(QStringLiteral("1"));
        for (QChar k : QString::fromLatin1(c.keys)) {
            entry.key(k);
            pace.now += c.gapMs;
        }
        EXPECT_EQ(entry.finish(QString::fromLatin1(c.text)), c.verdict) << c.name;
        EXPECT_EQ(entry.kept(), c.verdict == Verdict::Taken ? QString::fromLatin1(c.text) : QStringLiteral("1")) << c.name;
    }
    // A refused entry keeps the value it began with; a taken one begins the next entry.
    KeyPace pace;
    NumberEntry entry(pace.clock());
    entry.begin(QStringLiteral("3"));
    // With no keys, only the text is judged: 123456789 is refused and 3 stays kept, then 5 is
    // taken.
    EXPECT_EQ(entry.finish(QStringLiteral("123456789")), Verdict::TooBig);
    EXPECT_EQ(entry.finish(QStringLiteral("5")), Verdict::Taken);
    EXPECT_EQ(entry.kept(), QStringLiteral("5"));
    // Eight digits 3 ms apart after a taken value make a scan, which leaves 5 kept.
    for (QChar k : QStringLiteral("46000001")) {
        entry.key(k);
        pace.now += 3;
    }
    EXPECT_EQ(entry.finish(QStringLiteral("46000001")), Verdict::Scan);
    EXPECT_EQ(entry.kept(), QStringLiteral("5"));
    // The keys of a refused scan do not count again.
    EXPECT_EQ(entry.finish(QStringLiteral("7")), Verdict::Taken);
}
