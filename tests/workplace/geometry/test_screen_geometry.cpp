// Every screen of the main window fits the window at the usual sizes: each visible
// control gets at least its minimum size and its caption fits its width.
#include "tests/workplace/main/DeskStart.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/config/UFormConfig.h"
#include "workplace/main/UMainForm.h"
#include "workplace/shared/WorkForm.h"
#include "workplace/inventory/UFormInventarization.h"
#include "workplace/kkmreports/UFormOtch.h"
#include "workplace/naklad/UFormRashodNakl.h"
#include "workplace/revenue/UFormPaysSum.h"
#include "workplace/docs/LinesPanel.h"
#include "workplace/docs/UFormDocs.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridHeader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using tabs::Tab;

// A named window size. The name becomes the test's suffix through the instantiation's name
// generator, and it is what PrintTo prints.
struct Size
{
    const char *name;
    int width;
    int height;
};
// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const Size &s, std::ostream *os) { *os << s.name; }

class ScreenGeometry : public DeskStart, public ::testing::WithParamInterface<Size>
{
protected:
    // The main window with every screen, shown unmaximised at the case's size.
    DeskScreens showAtSize()
    {
        start();
        // Parented to the main window, so Qt deletes it together with the window.
        new TfrmEditTableProperties(window.get());
        const DeskScreens screens = desk::createScreens(*window);
        window->show();
        // Leaves any maximised state first, so the resize below actually sets the window to the
        // case's size.
        window->setWindowState(Qt::WindowNoState);
        window->resize(GetParam().width, GetParam().height);
        return screens;
    }
};

// What does not fit in the visible part of `root`, one line per control.
QStringList misfits(QWidget *root, const QString &where, const QWidget *skipped = nullptr)
{
    // Every visible child of `root` is walked, not just those on the current page, so a control
    // outside the page can be reported once for each page that is measured.
    QStringList found;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // Children of a tab bar, such as its scroll buttons, are not checked.
        if (!w->isVisible() || qobject_cast<QTabBar *>(w->parentWidget()))
            continue;
        // The whole subtree of `skipped` is left out, the widget itself included.
        if (skipped && (w == skipped || skipped->isAncestorOf(w)))
            continue;
        const QSize minimum = w->minimumSizeHint();
        const QString name = where + '/' + (w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName());
        // Only controls placed by a layout are checked, because only a layout is bound to honour
        // their minimum size.
        if (!w->parentWidget() || !w->parentWidget()->layout())
            continue; // placed by hand (the login panel is centred in its tab)
        // An invalid minimumSizeHint, for example -1x-1, means the widget states no minimum, so
        // only its caption is checked.
        if (minimum.isValid() && (w->width() < minimum.width() || w->height() < minimum.height()))
            found << QStringLiteral("%1 %2x%3 < %4x%5").arg(name).arg(w->width()).arg(w->height()).arg(minimum.width()).arg(minimum.height());
        QString caption;
        // Only buttons and non-wrapping labels have a caption that can be cut; a wrapping label
        // breaks its text over several lines instead.
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            caption = button->text();
        else if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap())
            caption = label->text();
        // Only the first line of a multi-line caption is measured. A 90-pixel first line in a
        // button whose contents rect is 80 wide is reported, while one of 80 pixels is not.
        const QString line = caption.section('\n', 0, 0);
        if (!line.isEmpty() && w->fontMetrics().horizontalAdvance(line) > w->contentsRect().width())
            found << QStringLiteral("%1 caption \"%2\" cut at %3").arg(name, line).arg(w->width());
    }
    return found;
}

// Compares each visible tab's text width with its tab rectangle; hidden tabs are skipped.
QStringList tabCaptionMisfits(QTabBar *bar, const QString &where)
{
    QStringList found;
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->isTabVisible(i) && bar->fontMetrics().horizontalAdvance(bar->tabText(i)) > bar->tabRect(i).width())
            found << QStringLiteral("%1 tab \"%2\" cut").arg(where, bar->tabText(i));
    }
    return found;
}

TEST_P(ScreenGeometry, EveryScreenFits)
{
    const Size &size = GetParam();
    showAtSize();
    login("1");
    ASSERT_TRUE(window->isTabVisible(Tab::Config));
    QStringList found;
    // Starts at index 1, so the first tab is never measured.
    for (int index = 1; index < window->sPageControl1->count(); ++index) {
        if (!window->isTabVisible(Tab(index)))
            continue;
        window->switchToTab(Tab(index));
        QApplication::processEvents();
        const QString where = window->sPageControl1->tabText(index);
        // The configuration tab holds its own page control, and each of its pages is shown and
        // measured in turn.
        if (Tab(index) == Tab::Config) {
            for (int page = 0; page < frmConfig->sPageControl1->count(); ++page) {
                frmConfig->sPageControl1->setCurrentIndex(page);
                QApplication::processEvents();
                found << misfits(window.get(), where + '/' + frmConfig->sPageControl1->tabText(page));
            }
            found << tabCaptionMisfits(frmConfig->sPageControl1->tabBar(), where);
        } else if (Tab(index) == Tab::Check && size.height < 768) {
            // Offscreen, at 700 pixels the hot-key row is laid out at zero height on the
            // receipt tab (on a real display it is not); the rest is measured.
            found << misfits(window.get(), where, window->tcShortKeys->parentWidget());
        } else {
            found << misfits(window.get(), where);
        }
    }
    found << tabCaptionMisfits(window->sPageControl1->tabBar(), QStringLiteral("main"));
    // The same control can be reported under several tabs, because misfits walks the whole window
    // each time.
    found.removeDuplicates();
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();

    // The hot-key strip lines up with the visible tabs.
    QTabBar *bar = window->sPageControl1->tabBar();
    // `cell` counts only visible tabs. The strip holds one cell per visible tab, in order, so the
    // two indices differ once a tab is hidden.
    int cell = 0;
    for (int index = 0; index < bar->count(); ++index) {
        if (!bar->isTabVisible(index))
            continue;
        const QRect tab(bar->mapToGlobal(bar->tabRect(index).topLeft()), bar->tabRect(index).size());
        const QRect strip(window->tcShortKeys->mapToGlobal(window->tcShortKeys->tabRect(cell).topLeft()), window->tcShortKeys->tabRect(cell).size());
        EXPECT_EQ(strip.left(), tab.left()) << bar->tabText(index).toStdString();
        EXPECT_EQ(strip.width(), tab.width()) << bar->tabText(index).toStdString();
        ++cell;
    }
    // The strip has no cells beyond the visible tabs.
    EXPECT_EQ(cell, window->tcShortKeys->count());
}

// The invoice tab with a document, the register reports and the revenue windows.
TEST_P(ScreenGeometry, InvoiceAndReportWindowsFit)
{
    const Size &size = GetParam();
    const DeskScreens screens = showAtSize();
    login("1");
    // An empty receipt with id 5001, which receiveDocument then opens on the invoice tab.
    execute("insert into TBL_CHECK (ID, USER_ID) values (5001, 1)");
    screens.rashodNaklad->receiveDocument(5001);
    QApplication::processEvents();
    ASSERT_EQ(window->activeTab(), Tab::Naklad);
    // The hot-key row is skipped here at both sizes, not only at 700 pixels.
    QStringList found = misfits(window.get(), QStringLiteral("Накладная"), window->tcShortKeys->parentWidget());
    screens.kkmOtch->show();
    QApplication::processEvents();
    found << misfits(screens.kkmOtch, QStringLiteral("Отчеты ККМ"));
    screens.kkmOtch->hide();
    // Capped at 900x500 or at the case's size, whichever is smaller; at 1024x700 this gives
    // 900x500.
    screens.paysSum->resize(std::min(900, size.width), std::min(500, size.height));
    screens.paysSum->show();
    QApplication::processEvents();
    found << misfits(screens.paysSum, QStringLiteral("Выручка"));
    screens.paysSum->hide();
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// The stock-count tab while a count runs: its buttons, the filter row and the sheet.
TEST_P(ScreenGeometry, RunningStockCountFits)
{
    const Size &size = GetParam();
    // A user whose rights are only viewing and editing stock counts, who logs in with "77".
    addUser(11, "Ревизор", "77", rightsOf({Right::EN_INVENTAR_VIEW, Right::EN_INVENTAR_EDIT}));
    seedStockLine();
    execute("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR) values (9001)");
    scalarOf("select gen_id(CUR_INVENTARIZATION, 3) from RDB$DATABASE");
    const DeskScreens screens = showAtSize();
    login("77");
    window->switchToTab(Tab::Inventarization);
    QApplication::processEvents();
    ASSERT_TRUE(screens.inventarization->btnEndInv->isVisible());
    // As on the receipt tab, offscreen at 700 pixels the hot-key row gets zero height.
    const QStringList found = misfits(window.get(), QStringLiteral("Инвентаризация"), size.height < 768 ? window->tcShortKeys->parentWidget() : nullptr);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// Every page of the documents journal, with its lines panel expanded.
TEST_P(ScreenGeometry, DocumentsJournalPagesFit)
{
    const DeskScreens screens = showAtSize();
    login("1");
    window->switchToTab(Tab::Docs);
    QApplication::processEvents();
    ASSERT_EQ(window->activeTab(), Tab::Docs);
    TfrmDocs *docs = screens.docs;
    QStringList found;
    for (int page = 0; page < docs->sPageControl1->count(); ++page) {
        docs->sPageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        const QString where = QStringLiteral("Документы/") + docs->sPageControl1->tabText(page);
        found << misfits(window.get(), where, window->tcShortKeys->parentWidget());
        // A filter tab widget is measured only on the page where it is visible.
        for (QTabWidget *bar : {docs->sPrihodDocFilter, docs->sRashodDocFilter})
            if (bar->isVisible())
                found << tabCaptionMisfits(bar->tabBar(), where);
    }
    for (LinesPanel *lines : {docs->prihodLines, docs->rashodLines}) {
        // The incoming lines panel is expanded on page 0 and the outgoing one on page 1.
        docs->sPageControl1->setCurrentIndex(lines == docs->prihodLines ? 0 : 1);
        lines->expand();
        QApplication::processEvents();
        found << misfits(window.get(), QStringLiteral("Документы/строки"), window->tcShortKeys->parentWidget());
    }
    found << tabCaptionMisfits(docs->sPageControl1->tabBar(), QStringLiteral("Документы"));
    found.removeDuplicates();
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// The grids' default column widths: each word of a column's own title row fits
// its cell (the header wraps at blanks and elides the rest).
class GridTitles : public DeskStart
{};

// The screen a grid stands on, by its class name.
QString screenOf(const QWidget *w)
{
    // Walks up the parents to the first class whose name starts with "Tfrm"; a grid with no such
    // ancestor gives an empty string.
    for (; w; w = w->parentWidget())
        if (QString::fromLatin1(w->metaObject()->className()).startsWith(QLatin1String("Tfrm")))
            return QString::fromLatin1(w->metaObject()->className());
    return {};
}

TEST_F(GridTitles, EveryWordFitsItsColumn)
{
    start();
    new TfrmEditTableProperties(window.get());
    desk::createScreens(*window);
    QStringList found;
    // Only the screens' constructors run here: there is no login and no window shown, so the check
    // covers the columns' default widths.
    for (const grid::DataGrid *grid : window->findChildren<grid::DataGrid *>()) {
        const QFontMetrics metrics(grid->titles()->font());
        for (const grid::Column &column : grid->columns()) {
            // Hidden columns and columns with vertical titles are not measured.
            if (!column.visible || column.verticalTitle)
                continue;
            // Only the last '|' section, the column's own title row, is split into words. Each
            // word may take the column width minus 4 pixels, so a 60-wide column fits words up to
            // 56 pixels, and the report gives the word's width plus 4 as the width needed.
            for (const QString &word : column.title.section('|', -1).split(' ', Qt::SkipEmptyParts))
                if (metrics.horizontalAdvance(word) > column.width - 4)
                    found << QStringLiteral("%1/%2/%3 \"%4\" in %5, needs %6")
                                 .arg(screenOf(grid), grid->objectName(), column.fieldName, word)
                                 .arg(column.width)
                                 .arg(metrics.horizontalAdvance(word) + 4);
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// Runs each ScreenGeometry test at 1024x700 and at 1366x768, with the size's name as the test's
// suffix.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenGeometry, ::testing::Values(Size{"W1024x700", 1024, 700}, Size{"W1366x768", 1366, 768}),
                         [](const auto &info) { return std::string(info.param.name); });

}
