// Counting on the stock-count screen: real key events into the sheet grid and its
// cell editors, the filter row and its buttons, over a seeded database.
#include "tests/workplace/support/FocusedKeys.h"
#include "tests/workplace/inventory/CountingScreen.h"
#include "tests/common/QStringPrinter.h"
#include "tests/data/stock/fixture/StockFixture.h"
#include "workplace/inventory/UFormInventarization.h"
#include "workplace/inventory/counting/CountingKeys.h"
#include "workplace/inventory/counting/SheetFilterBar.h"
#include "workplace/inventory/counting/UFormFoundToVarToInv.h"
#include "workplace/portion/UFormSetFasovka.h"

#include "tests/fakes/webservice/FakeWebService.h"
#include "data/net/NetTimeouts.h"
#include "data/net/WebServiceAddress.h"
#include "data/webservice/BarcodeVariants.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Beeper.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

using stocktest::StockDatabase;
using stocktest::StockLineSeed;

namespace {

using namespace focusedkeys;

constexpr const char *kAspirin = "4600000000015";
constexpr const char *kBandage = "4600000000022";
constexpr const char *kUnknown = "4600000000039";
constexpr const char *kIodineLabel = "2000000000046"; // internal barcode of stock line 4

// Keys as a person types them: a tenth of a second apart (press and release each wait).
void typeByHand(const QString &text)
{
    // The 50 ms delay per key is the hand-typing pace. The tests that type a barcode's digits this
    // way expect them to stay in their cell, where the same digits sent by scan() count goods.
    for (QChar c : text)
        QTest::keyClick(focused(), c.toLatin1(), Qt::NoModifier, 50);
}

// Each test gets a freshly seeded database of four stock lines copied into the count sheet, plus
// fake messages, dialogs and beeper. The form is only built in SetUp; each test must call show()
// to write the count header and put the screen up.
class CountingScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.addStockLines({seed(1, "Аспирин", 2, 10, kAspirin, 10), seed(2, "Бинт", 3, 5, kBandage), seed(3, "Бинт", 1, 6, kBandage), seed(4, "Йод", 5, 7, "")});
        // One sheet row per stock line, keyed by PRIHOD_DOC_TOVAR = stock line id; counted() and
        // sheetValue() read these rows.
        exec(QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR) select ID from TBL_PRIHOD_DOC_LINES"));
        // Steps the count generator by 5; show() writes the count header with ID 5.
        db.database().scalar(QStringLiteral("select gen_id(CUR_INVENTARIZATION, 5) from RDB$DATABASE"));
        // The screen is only constructed here; nothing is loaded or shown until show() calls
        // FormShow.
        form = countingtest::makeScreen(db.attachment());
    }
    static StockLineSeed seed(int id, const char *name, double balance, double price, const char *ean, int fasovka = 0)
    {
        StockLineSeed s = stocktest::lineSeed(id, name, balance, price, ean);
        if (fasovka > 0)
            s.fasovka = fasovka;
        return s;
    }
    void exec(const QString &sql) { StockDatabase::exec(db.attachment(), sql); }
    // The count's options in its header, then the screen shown.
    void show(bool addIfFind, bool zapros = false, bool findPrihod = false)
    {
        // The three options are stored as 0/1. ScanOptions shows their effect: ADD_IF_FIND alone
        // counts a listed scan, either other option with it stops the count, and without it "Поиск
        // товара" opens.
        exec(QStringLiteral("insert into TBL_INVENTARIZATION_LIST (ID, TYPE_LIST_TOVARS, QNT_TOVARS_ZAPROS, FIND_PRIHOD,"
                            " ADD_IF_FIND) values (5, 1, %1, %2, %3)")
                 .arg(int(zapros))
                 .arg(int(findPrihod))
                 .arg(int(addIfFind)));
        form->show();
        // Without an active window the key events sent to the focused widget would not reach the
        // grid.
        QApplication::setActiveWindow(form.get());
        form->FormShow();
        grid()->setFocus();
        select(1, "TRADE_NAME");
    }
    grid::GridView *grid() { return form->DBGridEh1->view(); }
    void select(int stockLine, const char *field)
    {
        // The sheet row is found by stock line id. A failed ASSERT returns only from select,
        // leaving the current cell where it was.
        const int row = form->sheet().rowOf(QStringLiteral("PRIHOD_DOC_TOVAR"), stockLine);
        ASSERT_GE(row, 0);
        const int column = form->DBGridEh1->columnOfField(QString::fromLatin1(field));
        // The view row can differ from the sheet row, so the source row is mapped through the grid
        // model before the index is built.
        grid()->setCurrentIndex(grid()->model()->index(form->DBGridEh1->gridModel()->rowOfSourceRow(row), column));
    }
    QString currentField() { return form->DBGridEh1->column(grid()->currentIndex().column()).fieldName; }
    // Keys go where the keyboard sends them: the focused widget.
    double counted(int stockLine)
    {
        // coalesce makes an uncounted row (REAL_BALANCE null) read as 0.
        return db.database()
            .scalar(QStringLiteral("select coalesce(REAL_BALANCE, 0) from TBL_INVENTARIZATION where PRIHOD_DOC_TOVAR = %1").arg(stockLine))
            .toDouble();
    }
    QString sheetValue(int stockLine, const char *field)
    {
        // Returns the database's text, so numbers keep their scale, e.g. "4.0000" for a quantity
        // and "5.00" for a price.
        return db.database()
            .scalar(QStringLiteral("select %1 from TBL_INVENTARIZATION where PRIHOD_DOC_TOVAR = %2").arg(QString::fromLatin1(field)).arg(stockLine))
            .toString();
    }
    QList<int> listedLines()
    {
        QList<int> lines;
        for (int row = 0; row < form->sheet().rowCount(); ++row)
            lines.append(form->sheet().value(row, QStringLiteral("PRIHOD_DOC_TOVAR")).toInt());
        // Sorted so the comparison does not depend on the grid's row order.
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    void filterBy(const QString &text)
    {
        form->filter->edtFilter->setFocus();
        // Selecting the old text first makes the typed text replace it, so calling filterBy twice
        // with the same code submits it twice.
        form->filter->edtFilter->selectAll();
        type(text);
        press(Qt::Key_Return);
    }

    StockDatabase db;
    fakews::FakeWebService service;
    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    ui::ScopedBeeperFake beeper;
    // Declared last, so it is destroyed first, while the scoped fakes and the database it uses
    // still exist.
    std::unique_ptr<TfrmInventarization> form;
};

}

TEST_F(CountingScreen, ScansOfListedBarcodesCountTheirRows)
{
    show(true);
    for (int i = 0; i < 3; ++i)
        scan(kAspirin);
    EXPECT_DOUBLE_EQ(counted(1), 3.0000);
    EXPECT_TRUE(form->scanBuffer().isEmpty());
    // The internal barcode names the stock line.
    scan(kIodineLabel);
    EXPECT_DOUBLE_EQ(counted(4), 1.0000);
    // A barcode the sheet lacks changes nothing and asks nothing.
    scan(kUnknown);
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
    // Sum: 3 aspirin plus 1 iodine = 4, so the unknown code added nothing.
    EXPECT_EQ(db.database().scalar(QStringLiteral("select sum(coalesce(REAL_BALANCE, 0)) from TBL_INVENTARIZATION")).toString(), "4.0000");
    // Nothing typed into the read-only name cell moved the current row.
    EXPECT_EQ(form->sheet().value(form->DBGridEh1->currentSourceRow(), QStringLiteral("PRIHOD_DOC_TOVAR")).toInt(), 4);
}

TEST_F(CountingScreen, ScanOfSeveralBatchesCountsTheCurrentOne)
{
    show(true);
    select(3, "TRADE_NAME");
    scan(kBandage);
    scan(kBandage);
    EXPECT_DOUBLE_EQ(counted(3), 2.0000);
    EXPECT_DOUBLE_EQ(counted(2), 0);
    // From another row: the first batch listed with the barcode.
    select(1, "TRADE_NAME");
    scan(kBandage);
    // The sum checks that exactly one of the two batches took the third scan.
    EXPECT_DOUBLE_EQ(counted(2) + counted(3), 3.0);
}

struct OptionsCase
{
    const char *name;
    bool addIfFind, zapros, findPrihod;
    bool counts;
    bool asks;
};
// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const OptionsCase &c, std::ostream *os) { *os << c.name; }

class ScanOptions : public CountingScreen, public ::testing::WithParamInterface<OptionsCase>
{};

TEST_P(ScanOptions, DecideWhatAListedScanDoes)
{
    const OptionsCase &c = GetParam();
    show(c.addIfFind, c.zapros, c.findPrihod);
    // Any dialog the scan opens is rejected, so a counted 1 can only come from the scan itself.
    dialogs.reject();
    scan(kAspirin);
    EXPECT_DOUBLE_EQ(counted(1), c.counts ? 1 : 0);
    EXPECT_EQ(dialogs.dialogs, c.asks ? QStringList{QStringLiteral("frmFoundTovarToInv")} : QStringList{});
    EXPECT_TRUE(form->scanBuffer().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Options, ScanOptions,
                         ::testing::Values(OptionsCase{"AddIfFindOnly", true, false, false, true, false},
                                           OptionsCase{"AddIfFindAndAskQuantity", true, true, false, false, false},
                                           OptionsCase{"AddIfFindAndFindIncoming", true, false, true, false, false},
                                           OptionsCase{"AddIfFindOff", false, false, false, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CountingScreen, TypedQuantityIsSavedAndTheFocusGoesToTheFilter)
{
    show(true);
    select(2, "REAL_BALANCE");
    type(QStringLiteral("12"));
    // Return saves the quantity and sends the focus to the filter edit, ready for the next code.
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(counted(2), 12.0000);
    EXPECT_EQ(focused(), form->filter->edtFilter);
    EXPECT_TRUE(form->scanBuffer().isEmpty());
    EXPECT_EQ(beeper.beeps, 0);
}

TEST_F(CountingScreen, ValuesAboveTenMillionAreRefusedWithABeep)
{
    show(true);
    select(2, "REAL_BALANCE");
    type(QStringLiteral("4"));
    press(Qt::Key_Return);
    // Enter in the book-quantity cell asks for found goods; the cell is left by Down there.
    // Eight digits alone would be a scan, so the values carry a fraction.
    struct Entry
    {
        const char *field;
        const char *typed;
        const char *stored;
        int beeps;
        Qt::Key leave;
    };
    // Beeps accumulate: each of the first three values is over the limit and adds one beep while
    // the cell keeps its old value (4, 5.00, 3). The fourth, exactly 10,000,000, is taken without
    // a beep, so the limit is inclusive.
    for (const Entry &e :
         {Entry{"REAL_BALANCE", "10000001.0", "4.0000", 1, Qt::Key_Return}, Entry{"PRICE_ROZN", "46000000.0", "5.00", 2, Qt::Key_Return},
          Entry{"CUR_BALANCE", "10000000.5", "3.0000", 3, Qt::Key_Down}, Entry{"REAL_BALANCE", "10000000.0", "10000000.0000", 3, Qt::Key_Return}}) {
        grid()->setFocus();
        select(2, e.field);
        // F2 opens the cell's editor, and Ctrl+A selects its current text so the typed value
        // replaces it.
        QTest::keyClick(grid(), Qt::Key_F2);
        ASSERT_NE(focused(), grid()) << e.field;
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        type(QString::fromLatin1(e.typed));
        press(e.leave);
        EXPECT_EQ(sheetValue(2, e.field), e.stored) << e.field << " " << e.typed;
        EXPECT_EQ(beeper.beeps, e.beeps) << e.typed;
    }
}

TEST_F(CountingScreen, EscBackspaceAndUpDown)
{
    show(true);
    // Esc outside an edit goes to the filter edit.
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), form->filter->edtFilter);
    // Backspace takes the last character off the scan.
    grid()->setFocus();
    select(1, "TRADE_NAME");
    // The extra "7" goes into the scan buffer and Backspace removes it, leaving the plain aspirin
    // code for Return.
    type(QString::fromLatin1(kAspirin) + QStringLiteral("7"));
    press(Qt::Key_Backspace);
    EXPECT_EQ(form->scanBuffer(), QString::fromLatin1(kAspirin));
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(counted(1), 1.0000);
    // Down saves the quantity being typed and clears the scan.
    select(2, "REAL_BALANCE");
    type(QStringLiteral("7"));
    // The quantity is saved on the move, and the column stays REAL_BALANCE, one row down.
    press(Qt::Key_Down);
    EXPECT_DOUBLE_EQ(counted(2), 7.0000);
    EXPECT_TRUE(form->scanBuffer().isEmpty());
    EXPECT_EQ(currentField(), QStringLiteral("REAL_BALANCE"));
}

TEST_F(CountingScreen, BarcodeIntoTheBarcodeCellAndASeriesBeforeAScan)
{
    show(true);
    select(4, "EAN13");
    // A code scanned into the barcode cell becomes that cell's value, and the cursor moves on to
    // the counted quantity.
    scan("4600000000046");
    EXPECT_EQ(sheetValue(4, "EAN13"), "4600000000046");
    EXPECT_EQ(currentField(), QStringLiteral("REAL_BALANCE"));
    // A typed series, then the next scan is still a barcode.
    select(4, "SERIES_TOVAR");
    type(QStringLiteral("AB12"));
    // Return after the series moves the cursor to the name column, where scans are looked up.
    press(Qt::Key_Return);
    EXPECT_EQ(sheetValue(4, "SERIES_TOVAR"), "AB12");
    EXPECT_EQ(currentField(), QStringLiteral("TRADE_NAME"));
    scan("4600000000046");
    EXPECT_DOUBLE_EQ(counted(4), 1.0000);
}

// A scan while a value cell is current opens its editor with the first digit; the
// scan is counted and the cell keeps its value.
TEST_F(CountingScreen, ScanIntoAnEditedCellCountsTheCodeAndLeavesTheCell)
{
    show(true);
    struct Case
    {
        int line;
        const char *field;
        const char *code;
        const char *kept;
        double aspirin;
    };
    for (const Case &c : {Case{4, "SERIES_TOVAR", kAspirin, "S1", 1}, Case{2, "REAL_BALANCE", kAspirin, "0.0000", 2},
                          Case{3, "PRICE_ROZN", kAspirin, "6.00", 3}, Case{2, "REAL_BALANCE", "00012344", "0.0000", 3}}) {
        grid()->setFocus();
        select(c.line, c.field);
        scan(c.code);
        EXPECT_EQ(sheetValue(c.line, c.field), QString::fromLatin1(c.kept)) << c.field << " " << c.code;
        EXPECT_DOUBLE_EQ(counted(1), c.aspirin) << c.field;
        EXPECT_TRUE(form->scanBuffer().isEmpty());
    }
}

// Digits of a barcode typed by hand into a value cell are that cell's value, whatever their
// length; typed into the name column they are still looked up as a barcode.
TEST_F(CountingScreen, TypedDigitsOfABarcodeLengthStayInTheirCell)
{
    show(true);
    struct Case
    {
        int line;
        const char *field;
        const char *typed;
        const char *stored;
    };
    for (const Case &c :
         {Case{4, "SERIES_TOVAR", "12345678", "12345678"}, Case{4, "SERIES_TOVAR", kAspirin, kAspirin}, Case{2, "REAL_BALANCE", "00012344", "12344.0000"}}) {
        grid()->setFocus();
        select(c.line, c.field);
        typeByHand(QString::fromLatin1(c.typed));
        press(Qt::Key_Return);
        EXPECT_EQ(sheetValue(c.line, c.field), QString::fromLatin1(c.stored)) << c.field << " " << c.typed;
        // No hand-typed case counted aspirin, not even the full 13-digit aspirin code in the
        // series cell.
        EXPECT_DOUBLE_EQ(counted(1), 0) << c.typed;
        EXPECT_TRUE(form->scanBuffer().isEmpty());
    }
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
    EXPECT_EQ(beeper.beeps, 0);
    grid()->setFocus();
    select(2, "TRADE_NAME");
    typeByHand(QString::fromLatin1(kAspirin));
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(counted(1), 1);
}

// In "Поиск товара" a scan is no pack count or price and a number above 10,000,000 is
// refused: the beep sounds and the field gets back what it held. A typed count is taken.
TEST_F(CountingScreen, FoundGoodsRefuseAScanOrABigNumberAsTheCount)
{
    // ADD_IF_FIND off, so the listed aspirin scan opens "Поиск товара", scripted below.
    show(false);
    dialogs.script({[this](QDialog &d) {
                        auto &f = static_cast<TfrmFoundTovarToInv &>(d);
                        d.show();
                        QApplication::setActiveWindow(&d);
                        ASSERT_EQ(focused(), f.edtPriceRozn);
                        scan("4600000000046");
                        EXPECT_EQ(beeper.beeps, 1);
                        // The refused scan brings back the field's earlier text, written with a
                        // decimal comma.
                        EXPECT_EQ(f.edtPriceRozn->text(), QStringLiteral("0,00"));
                        ASSERT_EQ(focused(), f.edtPriceRozn);
                        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
                        typeByHand(QStringLiteral("55"));
                        press(Qt::Key_Return);
                        ASSERT_EQ(focused(), f.edtQnt);
                        QApplication::processEvents(); // the quantity's text is selected
                        scan("00012344");
                        EXPECT_EQ(beeper.beeps, 2);
                        EXPECT_EQ(f.edtQnt->text(), QStringLiteral("1"));
                        EXPECT_TRUE(f.isVisible());
                        typeByHand(QStringLiteral("123456789"));
                        // Nine digits exceed the limit, so Ok is disabled while they are in the
                        // field; Return then beeps and puts back "1".
                        EXPECT_FALSE(f.btnOk->isEnabled());
                        press(Qt::Key_Return);
                        EXPECT_EQ(beeper.beeps, 3);
                        EXPECT_EQ(f.edtQnt->text(), QStringLiteral("1"));
                        EXPECT_TRUE(f.isVisible());
                        // The beep again when the mouse takes the focus away.
                        typeByHand(QStringLiteral("10000001"));
                        // Leaving the field by mouse runs the same check: the fourth beep, and "1"
                        // again.
                        QTest::mouseClick(f.edtParts, Qt::LeftButton);
                        EXPECT_EQ(beeper.beeps, 4);
                        EXPECT_EQ(f.edtQnt->text(), QStringLiteral("1"));
                        QTest::mouseClick(f.edtQnt, Qt::LeftButton);
                        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
                        typeByHand(QStringLiteral("3"));
                        press(Qt::Key_Return);
                        EXPECT_FALSE(f.isVisible());
                    },
                    std::nullopt});
    scan(kAspirin);
    EXPECT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmFoundTovarToInv")});
    // The found goods go in as a new sheet row with PRIHOD_DOC_TOVAR 0 and the scanned EAN13,
    // holding the typed count and price.
    EXPECT_EQ(db.database()
                  .scalar(QStringLiteral("select list(REAL_BALANCE || '/' || PRICE_ROZN) from TBL_INVENTARIZATION"
                                         " where PRIHOD_DOC_TOVAR = 0 and EAN13 = '%1'")
                              .arg(QString::fromLatin1(kAspirin)))
                  .toString(),
              QStringLiteral("3.0000/55.00"));
    // The four beeps are all from inside the dialog; closing it added none.
    EXPECT_EQ(beeper.beeps, 4);
}

// A refused value is said in a message and stays in the cell's editor to be corrected:
// a quantity below 0 (with the beep) and what the database does not take.
TEST_F(CountingScreen, RefusedValuesAreShownAndStayInTheEditor)
{
    show(true);
    // Sixty characters, for a series the database refuses.
    const QString series60(60, QLatin1Char('S'));
    struct Case
    {
        int line;
        const char *field;
        QString typed;
        Qt::Key leave;
        const char *stored;
        int beeps;
        const char *says;
    };
    for (const Case &c : {Case{2, "REAL_BALANCE", QStringLiteral("-5"), Qt::Key_Return, "0.0000", 1, "меньше нуля"},
                          Case{3, "CUR_BALANCE", QStringLiteral("-0.5"), Qt::Key_Down, "1.0000", 2, "меньше нуля"},
                          Case{2, "REAL_BALANCE", QStringLiteral("abc"), Qt::Key_Return, "0.0000", 2, "база данных"},
                          Case{4, "SERIES_TOVAR", series60, Qt::Key_Return, "S1", 2, "база данных"}}) {
        SCOPED_TRACE(c.field + std::string(" ") + c.typed.toStdString());
        // Cleared per case so exactly one message is expected each time.
        messages.shown.clear();
        grid()->setFocus();
        select(c.line, c.field);
        type(c.typed);
        press(c.leave);
        EXPECT_EQ(sheetValue(c.line, c.field), QString::fromLatin1(c.stored));
        EXPECT_EQ(beeper.beeps, c.beeps);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Ошибка"));
        EXPECT_TRUE(messages.shown[0].text.contains(QString::fromUtf8(c.says))) << messages.shown[0].text.toStdString();
        // Still editing the same cell, the typed value in the editor.
        EXPECT_EQ(currentField(), QString::fromLatin1(c.field));
        auto *editor = qobject_cast<QLineEdit *>(focused());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), c.typed);
        // Esc gives the edit up and leaves the row as it was.
        press(Qt::Key_Escape);
        EXPECT_EQ(sheetValue(c.line, c.field), QString::fromLatin1(c.stored));
    }
    // A corrected value is written.
    grid()->setFocus();
    select(2, "REAL_BALANCE");
    // The refused -5 leaves its editor open, so Ctrl+A and a retyped 5 replace it in the same
    // editor.
    type(QStringLiteral("-5"));
    press(Qt::Key_Return);
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("5"));
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(counted(2), 5.0);
    EXPECT_EQ(focused(), form->filter->edtFilter);
}

// A refused value left by a click on another row is shown once the click is done.
TEST_F(CountingScreen, RefusedValueLeftByAMoveIsShownAfterIt)
{
    show(true);
    select(2, "REAL_BALANCE");
    type(QStringLiteral("-2"));
    select(3, "REAL_BALANCE");
    // QTRY_COMPARE keeps processing events until the deferred message appears.
    QTRY_COMPARE(messages.shown.size(), 1);
    EXPECT_DOUBLE_EQ(counted(2), 0);
    EXPECT_EQ(form->sheet().value(form->DBGridEh1->currentSourceRow(), QStringLiteral("PRIHOD_DOC_TOVAR")).toInt(), 2);
    auto *editor = qobject_cast<QLineEdit *>(focused());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("-2"));
}

TEST_F(CountingScreen, LeavingTheGridSavesTheRowBeingEdited)
{
    show(true);
    select(3, "REAL_BALANCE");
    type(QStringLiteral("9"));
    // Moving the focus out of the grid alone commits the typed 9; no key ends the edit.
    form->filter->edtFilterByPrice->setFocus();
    EXPECT_DOUBLE_EQ(counted(3), 9.0000);
}

TEST_F(CountingScreen, FilterConditions)
{
    show(true);
    exec(QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = CUR_BALANCE where PRIHOD_DOC_TOVAR = 2"));
    exec(QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = 4, SERIES_TOVAR = 'X-15' where PRIHOD_DOC_TOVAR = 4"));
    struct Case
    {
        const char *filter;
        const char *extra;
        int kind;
        int view;
        QList<int> lines;
    };
    for (const Case &c : {Case{"", "", 0, 0, {1, 2, 3, 4}}, Case{kBandage, "", 0, 0, {2, 3}}, Case{kIodineLabel, "", 0, 0, {4}}, Case{"бин", "", 0, 0, {2, 3}},
                          Case{"йо д", "", 0, 0, {4}}, Case{"бинт йод", "", 0, 0, {}}, Case{"", "6", 0, 0, {3}}, Case{"", "x-1", 1, 0, {4}},
                          Case{"", "", 0, 1, {2, 4}}, Case{"", "", 0, 2, {1, 3, 4}}, Case{"%", "", 0, 0, {}}}) {
        form->filter->cbTypeDopFilter->setCurrentIndex(c.kind);
        form->filter->mnuCalcedView->actions().at(c.view)->trigger();
        form->filter->edtFilter->setText(QString::fromUtf8(c.filter));
        form->filter->edtFilterByPrice->setText(QString::fromUtf8(c.extra));
        // Applies the filter at once instead of waiting for the typing pause.
        form->Timer1Timer();
        EXPECT_EQ(listedLines(), c.lines) << c.filter << " / " << c.extra << " / " << c.view;
    }
    // Choosing a view also puts its name on the view button.
    form->filter->mnuCalcedView->actions().at(2)->trigger();
    EXPECT_EQ(form->filter->sbCalcedView->text(), QStringLiteral("Только измененные"));
}

TEST_F(CountingScreen, FilterWaitsForAPauseInTyping)
{
    show(true);
    // A short pause keeps the wait below QTRY's time-out.
    form->filter->setDebounceInterval(50);
    form->filter->edtFilterByPrice->setText(QStringLiteral("6"));
    form->filter->edtFilter->setFocus();
    type(QStringLiteral("Йод"));
    // Typing into the name filter cleared the price filter set just before.
    EXPECT_TRUE(form->filter->edtFilterByPrice->text().isEmpty());
    // While typing, the list is still unfiltered and a filter run is pending.
    EXPECT_EQ(listedLines().size(), 4);
    EXPECT_TRUE(form->filter->filterPending());
    // Once the pause passes, only the iodine line remains.
    QTRY_COMPARE_WITH_TIMEOUT(listedLines(), QList<int>{4}, 2000);
    // Esc in the filter edit clears it and lists everything at once.
    press(Qt::Key_Escape);
    EXPECT_EQ(listedLines().size(), 4);
    EXPECT_FALSE(form->filter->filterPending());
}

TEST_F(CountingScreen, CountingFromTheFilterEdit)
{
    show(true);
    filterBy(QString::fromLatin1(kAspirin));
    filterBy(QString::fromLatin1(kAspirin));
    EXPECT_DOUBLE_EQ(counted(1), 2.0000);
    EXPECT_EQ(focused(), form->filter->edtFilter);
    // The code stays selected, so the next scan into the edit replaces it.
    EXPECT_EQ(form->filter->edtFilter->selectedText(), QString::fromLatin1(kAspirin));
    // The internal barcode re-locates the row of its stock line.
    filterBy(QString::fromLatin1(kIodineLabel));
    EXPECT_DOUBLE_EQ(counted(4), 1.0000);
    // Two batches listed: the grid takes over at the counted quantity.
    filterBy(QString::fromLatin1(kBandage));
    EXPECT_EQ(focused(), grid());
    EXPECT_EQ(currentField(), QStringLiteral("REAL_BALANCE"));
    EXPECT_DOUBLE_EQ(counted(2), 0);
}

TEST_F(CountingScreen, ZeroAndBookButtonsAskTwiceAndCoverHiddenRows)
{
    show(true);
    exec(QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = 2"));
    // Only Йод is listed, so any change to the other three rows shows the buttons acting on hidden
    // rows.
    form->filter->edtFilter->setText(QStringLiteral("Йод"));
    form->Timer1Timer();
    const auto sum = [this] { return db.database().scalar(QStringLiteral("select sum(REAL_BALANCE) from TBL_INVENTARIZATION")).toString(); };
    // Answers are queued in order, one per message shown.
    messages.answer(ui::Button::Yes);
    messages.answer(ui::Button::Yes);
    form->filter->sSpeedButton1->click();
    // Yes to keeping the typed balances leaves all four at 2: sum 8.
    EXPECT_EQ(sum(), "8.0000");
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Программа установит остаток по складу равным нулю. Вы согласны?"));
    EXPECT_EQ(messages.shown[0].defaultButton, ui::Button::No);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("Возможно набранный остаток требуется оставить?"));
    EXPECT_EQ(messages.shown[1].defaultButton, ui::Button::Yes);
    // No to the first question ends there: one answer used and nothing changed.
    messages.answer(ui::Button::No);
    form->filter->sSpeedButton1->click();
    EXPECT_EQ(sum(), "8.0000");
    messages.answer(ui::Button::Yes);
    messages.answer(ui::Button::No);
    form->filter->sSpeedButton1->click();
    // Yes, then No to keeping, zeroes every row, the hidden ones too.
    EXPECT_EQ(sum(), "0.0000");
    messages.answer(ui::Button::Yes);
    messages.answer(ui::Button::No);
    form->filter->sSpeedButton3->click();
    EXPECT_EQ(messages.shown.last().caption, QStringLiteral("Подтверждение"));
    // The book balances are copied into every row: 2+3+1+5 = 11, and the one listed row, iodine,
    // gets 5.
    EXPECT_EQ(sum(), "11.0000");
    EXPECT_EQ(form->sheet().value(0, QStringLiteral("REAL_BALANCE")).toDouble(), 5.0);
}

TEST_F(CountingScreen, PortionDialogFromTheCount)
{
    show(true);
    exec(QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = 2.3 where PRIHOD_DOC_TOVAR = 1"));
    // Reloads the list so the grid shows the 2.3 written straight to the database.
    form->filter->btnUpdateList->click();
    select(1, "TRADE_NAME");
    dialogs.accept([](QDialog &d) {
        auto &portion = static_cast<TfrmSetFasovka &>(d);
        // 2.3 in packs of 10 is shown as whole part 2 and part 3 of "/10", and as 23 units in
        // total.
        EXPECT_EQ(portion.lblFasovka->text(), QStringLiteral("/10"));
        EXPECT_EQ(portion.lblIntegerPart->text(), QStringLiteral("2"));
        EXPECT_EQ(portion.lblTopPart->text(), QStringLiteral("3"));
        EXPECT_EQ(portion.edtFasovka->text(), QStringLiteral("23"));
    });
    form->Action1->trigger();
    EXPECT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmSetFasovka")});
    EXPECT_DOUBLE_EQ(counted(1), 2.3000);
    // 47 units of packs of 10 are stored as 4.7.
    dialogs.accept([](QDialog &d) { static_cast<TfrmSetFasovka &>(d).edtFasovka->setText(QStringLiteral("47")); });
    form->Action1->trigger();
    EXPECT_DOUBLE_EQ(counted(1), 4.7000);
    EXPECT_EQ(focused(), form->filter->edtFilter);
    // A row sold in whole packs opens nothing.
    select(2, "TRADE_NAME");
    form->Action1->trigger();
    EXPECT_EQ(dialogs.dialogs.size(), 2);
}

TEST_F(CountingScreen, ScanDuringAWebServiceWaitIsHeldBackNotLost)
{
    // ADD_IF_FIND off: an unknown code goes to the variant lookup, and a listed code opens "Поиск
    // товара".
    show(false);
    // The variant lookup waits; a scan arrives at the grid meanwhile.
    int lookups = 0;
    form->setLoadVariants([this, &lookups](const QString &) {
        // Only the first lookup waits. It runs a nested event loop for 60 ms, and the aspirin scan
        // is delivered 10 ms into it.
        if (++lookups == 1) {
            QEventLoop wait;
            QTimer::singleShot(10, this->grid(), [this] { scan(kAspirin); });
            QTimer::singleShot(60, &wait, &QEventLoop::quit);
            wait.exec();
        }
        return QList<webservice::EanVariant>{};
    });
    QStringList barcodes;
    // Each of the two dialogs records the barcode it was opened with and is rejected.
    for (int i = 0; i < 2; ++i)
        dialogs.script({[&barcodes](QDialog &d) { barcodes.append(static_cast<TfrmFoundTovarToInv &>(d).edtEAN13->text()); }, QDialog::Rejected});
    scan(kUnknown);
    // A single lookup: the held aspirin scan is listed, so it needs none.
    EXPECT_EQ(lookups, 1);
    // The held scan is handled after the unknown one finishes, in arrival order.
    EXPECT_EQ(barcodes, (QStringList{QString::fromLatin1(kUnknown), QString::fromLatin1(kAspirin)}));
    EXPECT_TRUE(form->scanBuffer().isEmpty());
}

TEST_F(CountingScreen, ScanDuringAStalledServiceIsHeldBackNotLost)
{
    using namespace std::chrono_literals;
    ASSERT_TRUE(service.listen());
    net::setWebServiceAddress(service.address());
    const QString script = fakews::FakeWebService::scriptPath(QStringLiteral("get_list_by_ean13.php"));
    // The service answers after 900 ms, but the cap ends the request at 300 ms; the aspirin scan
    // arrives at 100 ms, while the request waits.
    service.setStall(script, 900);
    const net::ScopedTimeoutCap cap(300ms);
    show(false);
    form->setLoadVariants(webservice::LoadVariantsByBarcode);
    QStringList barcodes;
    for (int i = 0; i < 2; ++i)
        dialogs.script({[&barcodes](QDialog &d) { barcodes.append(static_cast<TfrmFoundTovarToInv &>(d).edtEAN13->text()); }, QDialog::Rejected});
    // The scan arrives while the request waits for its time-out.
    QTimer::singleShot(100, grid(), [this] { scan(kAspirin); });
    scan(kUnknown);
    // One request only, so the held scan made no second request.
    EXPECT_EQ(service.requestsTo(script).size(), 1);
    EXPECT_EQ(barcodes, (QStringList{QString::fromLatin1(kUnknown), QString::fromLatin1(kAspirin)}));
    EXPECT_TRUE(form->scanBuffer().isEmpty());
    // The stalled connection ends before the service goes.
    QTest::qWait(1000);
}

TEST_F(CountingScreen, TwoLevelTitlesAndTheCountedSumInTheFooter)
{
    show(true);
    exec(QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = 1.5"));
    form->filter->btnUpdateList->click();
    const int counted = form->DBGridEh1->columnOfField(QStringLiteral("REAL_BALANCE"));
    // A "|" in a title splits it into two header levels sharing "Баланс".
    EXPECT_EQ(form->DBGridEh1->column(counted).title, QStringLiteral("Баланс|по складу"));
    EXPECT_EQ(form->DBGridEh1->column(form->DBGridEh1->columnOfField(QStringLiteral("CUR_BALANCE"))).title, QStringLiteral("Баланс|по программе"));
    EXPECT_EQ(form->DBGridEh1->column(counted).footer.kind, grid::FooterKind::Sum);
    // Four rows of 1.5 each give the footer's sum of 6.
    EXPECT_EQ(form->DBGridEh1->gridModel()->columnSum(counted).toDouble(), 6.0);
    EXPECT_TRUE(form->DBGridEh1->footer()->text(counted).startsWith(QLatin1Char('6'))) << form->DBGridEh1->footer()->text(counted).toStdString();
}
