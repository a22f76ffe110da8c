// A stock count on the real main window: started, counted with real key events in the
// sheet grid and the filter row, left and re-entered through the tab bar, and closed.
#include "tests/workplace/support/FocusedKeys.h"
#include "tests/workplace/main/DeskStart.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Beeper.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/main/UMainForm.h"
#include "workplace/inventory/UFormEndInventarization.h"
#include "workplace/inventory/UFormInventarization.h"
#include "workplace/inventory/UFormStartInventarization.h"
#include "workplace/inventory/counting/SheetFilterBar.h"
#include "workplace/inventory/counting/UFormFoundToVarToInv.h"
#include "data/inventory/counting/ScanBuffer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using namespace focusedkeys;

using tabs::Tab;

class CountingSession : public DeskStart
{
protected:
    void startDesk()
    {
        addUser(11, "Ревизор", "77", rightsOf({Right::EN_INVENTAR_VIEW, Right::EN_INVENTAR_EDIT, Right::EN_CHECK_VIEW}));
        seedStockLine(); // 9001 "Анальгин", 10 packs, 4600000000015
        addLine(9002, "Бинт", 3, "'4600000000022'");
        addLine(9003, "Бинт", 2, "'4600000000022'");
        addLine(9004, "Йод", 5, "null", 10);
        start();
        new TfrmEditTableProperties(window.get());
        screens = desk::createScreens(*window);
        ASSERT_NE(screens.inventarization, nullptr);
        window->show();
        QApplication::setActiveWindow(window.get());
        QTest::keyClicks(window->edtPassword, "77");
        QTest::mouseClick(window->btnEnter, Qt::LeftButton);
    }
    void addLine(int id, const char *name, int qnt, const char *ean, int fasovka = 1)
    {
        execute(QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (%1, %1, '%2')").arg(id).arg(QString::fromUtf8(name)));
        execute(QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT,"
                               " PRICE_DISTR, PRICE_ROZN, FASOVKA, EAN13) values (%1, 9001, %1, 9001, %2, 10, 20, %4, %3)")
                    .arg(id)
                    .arg(qnt)
                    .arg(QString::fromLatin1(ean))
                    .arg(fasovka));
    }
    void clickTab(Tab tab)
    {
        QTabBar *bar = window->sPageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(tab)).center());
    }
    TfrmInventarization &count() { return *screens.inventarization; }
    grid::GridView *grid() { return count().DBGridEh1->view(); }
    void select(int line, const char *field)
    {
        grid()->setFocus();
        const int row = count().sheet().rowOf(QStringLiteral("PRIHOD_DOC_TOVAR"), line);
        ASSERT_GE(row, 0) << line;
        grid()->setCurrentIndex(
            grid()->model()->index(count().DBGridEh1->gridModel()->rowOfSourceRow(row), count().DBGridEh1->columnOfField(QString::fromLatin1(field))));
    }
    double counted(int line)
    {
        return scalarOf(QStringLiteral("select coalesce(REAL_BALANCE, 0) from TBL_INVENTARIZATION where PRIHOD_DOC_TOVAR = %1").arg(line)).toDouble();
    }
    double bookAfter(int line) { return scalarOf(QStringLiteral("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = %1").arg(line)).toDouble(); }

    // The count started from stock through its dialog, scans of listed goods
    // counted at once or asked about in "Поиск товара".
    void startCount(bool addIfFind)
    {
        clickTab(Tab::Inventarization);
        ASSERT_EQ(window->activeTab(), Tab::Inventarization);
        dialogs.accept([addIfFind](QDialog &d) {
            auto &start = static_cast<TfrmStartInventarization &>(d);
            start.rbFromBase->click();
            start.cbAddFoundedTovar->setChecked(addIfFind);
        });
        count().btnStartInv->click();
        ASSERT_GT(count().Tag, 0);
    }
    // Keys to the focused widget, `gapMs` apart on the keys' clock: a scanner's few
    // milliseconds, a person's tenth of a second.
    void keysAt(const QString &text, int gapMs)
    {
        for (QChar c : text) {
            keyTime.now += gapMs;
            type(QString(c));
        }
    }
    void scanned(const QString &code)
    {
        keysAt(code, 5);
        keyTime.now += 5;
        press(Qt::Key_Return);
    }
    void typed(const QString &text) { keysAt(text, 120); }
    QString sheetValue(int line, const char *field)
    {
        return scalarOf(QStringLiteral("select %1 from TBL_INVENTARIZATION where PRIHOD_DOC_TOVAR = %2").arg(QString::fromLatin1(field)).arg(line)).toString();
    }

    DeskScreens screens;
    ui::ScopedBeeperFake beeper;
    counting::ScopedKeyTimeFake keyTime;
};

}

TEST_F(CountingSession, CountedByKeysAndClosedWithWriteOffsAndSurpluses)
{
    startDesk();
    clickTab(Tab::Inventarization);
    ASSERT_EQ(window->activeTab(), Tab::Inventarization);

    // The start: the sheet from stock, scans of listed goods counted at once.
    dialogs.accept([](QDialog &d) {
        auto &start = static_cast<TfrmStartInventarization &>(d);
        start.rbFromBase->click();
        start.cbAddFoundedTovar->setChecked(true);
    });
    count().btnStartInv->click();
    ASSERT_GT(count().Tag, 0);
    ASSERT_EQ(count().sheet().rowCount(), 4);

    // "С=П" then "С=0", each confirmed (Yes, then No to keeping the typed balances).
    for (QToolButton *button : {count().filter->sSpeedButton3, count().filter->sSpeedButton1}) {
        messages.answer(ui::Button::Yes);
        messages.answer(ui::Button::No);
        button->click();
        if (button == count().filter->sSpeedButton3) {
            EXPECT_DOUBLE_EQ(counted(9001), 10);
        }
    }
    EXPECT_DOUBLE_EQ(scalarOf("select sum(REAL_BALANCE) from TBL_INVENTARIZATION").toDouble(), 0);

    // One row, several batches of one name, the internal barcode.
    select(9001, "TRADE_NAME");
    for (int i = 0; i < 3; ++i)
        scan("4600000000015");
    select(9003, "TRADE_NAME");
    scan("4600000000022");
    scan("4600000000022");
    scan("2000000090047");
    EXPECT_DOUBLE_EQ(counted(9001), 3);
    EXPECT_DOUBLE_EQ(counted(9003), 2);
    EXPECT_DOUBLE_EQ(counted(9004), 1);

    // A typed quantity; a scanner code in the quantity cell refused with the beep.
    select(9002, "REAL_BALANCE");
    type(QStringLiteral("5"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), count().filter->edtFilter);
    select(9004, "REAL_BALANCE");
    type(QStringLiteral("46000000000"));
    press(Qt::Key_Return);
    EXPECT_EQ(beeper.beeps, 1);
    EXPECT_DOUBLE_EQ(counted(9004), 1);

    // Esc to the filter; a mistyped scan mended with Backspace.
    select(9004, "TRADE_NAME");
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), count().filter->edtFilter);
    select(9004, "TRADE_NAME");
    type(QStringLiteral("20000000900478"));
    press(Qt::Key_Backspace);
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(counted(9004), 2);

    // The filter: a name lists its row, a barcode counted from the filter edit, Esc lists all.
    count().filter->edtFilter->setFocus();
    type(QStringLiteral("йод"));
    press(Qt::Key_Return);
    EXPECT_EQ(count().sheet().rowCount(), 1);
    EXPECT_EQ(focused(), grid());
    count().filter->edtFilter->setFocus();
    type(QStringLiteral("2000000090047"));
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(counted(9004), 3);
    press(Qt::Key_Escape);
    EXPECT_EQ(count().sheet().rowCount(), 4);

    // The main window's portion hot key: 3 packs of 10 become 35 units.
    select(9004, "TRADE_NAME");
    dialogs.accept([](QDialog &d) {
        auto *units = d.findChild<QLineEdit *>(QStringLiteral("edtFasovka"));
        ASSERT_NE(units, nullptr);
        EXPECT_EQ(units->text(), QStringLiteral("30"));
        units->setText(QStringLiteral("35"));
    });
    press(Qt::Key_F9);
    EXPECT_EQ(dialogs.dialogs.last(), QStringLiteral("frmSetFasovka"));
    EXPECT_DOUBLE_EQ(counted(9004), 3.5);

    // A quantity being typed is saved when the tab is left.
    select(9001, "REAL_BALANCE");
    type(QStringLiteral("4"));
    clickTab(Tab::Check);
    ASSERT_EQ(window->activeTab(), Tab::Check);
    EXPECT_DOUBLE_EQ(counted(9001), 4);
    clickTab(Tab::Inventarization);
    EXPECT_TRUE(count().options().addIfFind);

    // The close: 10 → 4 and 5 → 3.5 written off, 3 → 5 posted as a surplus, 2 = 2 untouched.
    dialogs.accept([](QDialog &d) { static_cast<TfrmEndInventarization &>(d).sBitBtn1->click(); });
    count().btnEndInv->click();
    EXPECT_EQ(count().Tag, 0);
    EXPECT_EQ(scalarOf("select count(*) from TBL_INVENTARIZATION").toInt(), 0);
    EXPECT_DOUBLE_EQ(bookAfter(9001), 4);
    EXPECT_DOUBLE_EQ(bookAfter(9003), 2);
    EXPECT_DOUBLE_EQ(bookAfter(9004), 3.5);
    EXPECT_EQ(scalarOf("select STATE_CHECK || '/' || POSITIONS_IN_CHECK from TBL_CHECK").toString(), "3/2");
    EXPECT_EQ(scalarOf("select count(*) || '/' || min(DISTRIB_NAME) from TBL_PRIHOD_DOC where ID < 0").toString(), QStringLiteral("1/Оприходование"));
    EXPECT_DOUBLE_EQ(scalarOf("select sum(QNT) from TBL_PRIHOD_DOC_LINES where ID < 0").toDouble(), 2);
    EXPECT_DOUBLE_EQ(scalarOf("select sum(QNT_BALANCE) from TBL_PRIHOD_DOC_LINES where TRADE_NAME_ID = 9002").toDouble(), 5);
}

// Digits typed into "Серия" are the series, whatever their length; the same digits
// at a scanner's pace are a scan and count their goods, the cell left as it was.
TEST_F(CountingSession, ATypedSeriesStaysTypedAndAScanInItCounts)
{
    startDesk();
    startCount(true);
    for (const char *series : {"12345678", "4600000000015"}) {
        select(9004, "SERIES_TOVAR");
        typed(QString::fromLatin1(series));
        press(Qt::Key_Return);
        EXPECT_EQ(sheetValue(9004, "SERIES_TOVAR"), QString::fromLatin1(series));
        EXPECT_DOUBLE_EQ(counted(9001), 0) << series;
        EXPECT_TRUE(count().scanBuffer().isEmpty());
    }
    EXPECT_EQ(beeper.beeps, 0);
    select(9004, "SERIES_TOVAR");
    scanned(QStringLiteral("4600000000015"));
    EXPECT_DOUBLE_EQ(counted(9001), 1);
    EXPECT_EQ(sheetValue(9004, "SERIES_TOVAR"), QStringLiteral("4600000000015"));
    EXPECT_TRUE(dialogs.dialogs.endsWith(QStringLiteral("frmStartInventarization")));
}

// "Поиск товара" for a listed scan: a scan is no price or pack count, a typed count
// above 10,000,000 is refused with the beep, a typed count and price are stored.
TEST_F(CountingSession, FoundGoodsTakeOnlyATypedPackCount)
{
    startDesk();
    startCount(false);
    select(9001, "TRADE_NAME");
    dialogs.script({[this](QDialog &d) {
                        auto &found = static_cast<TfrmFoundTovarToInv &>(d);
                        d.show();
                        QApplication::setActiveWindow(&d);
                        ASSERT_EQ(focused(), found.edtPriceRozn);
                        scanned(QStringLiteral("4600000000046"));
                        EXPECT_EQ(beeper.beeps, 1);
                        EXPECT_EQ(found.edtPriceRozn->text(), QStringLiteral("0,00"));
                        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
                        typed(QStringLiteral("55"));
                        press(Qt::Key_Return);
                        ASSERT_EQ(focused(), found.edtQnt);
                        QApplication::processEvents();
                        scanned(QStringLiteral("00012344"));
                        EXPECT_EQ(beeper.beeps, 2);
                        EXPECT_EQ(found.edtQnt->text(), QStringLiteral("1"));
                        typed(QStringLiteral("123456789"));
                        EXPECT_FALSE(found.btnOk->isEnabled());
                        press(Qt::Key_Return);
                        EXPECT_EQ(beeper.beeps, 3);
                        EXPECT_EQ(found.edtQnt->text(), QStringLiteral("1"));
                        EXPECT_TRUE(found.isVisible());
                        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
                        typed(QStringLiteral("3"));
                        press(Qt::Key_Return);
                        EXPECT_FALSE(found.isVisible());
                    },
                    std::nullopt});
    scanned(QStringLiteral("4600000000015"));
    EXPECT_EQ(dialogs.dialogs.last(), QStringLiteral("frmFoundTovarToInv"));
    EXPECT_EQ(scalarOf("select list(REAL_BALANCE || '/' || PRICE_ROZN) from TBL_INVENTARIZATION"
                       " where PRIHOD_DOC_TOVAR = 0 and EAN13 = '4600000000015'")
                  .toString(),
              QStringLiteral("3.0000/55.00"));
    EXPECT_DOUBLE_EQ(counted(9001), 0);
    EXPECT_EQ(beeper.beeps, 3);
}
