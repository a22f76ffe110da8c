/*
 * Tests of the TfrmFindTovar picker dialog. prepare() copies a stock search result into
 * TblMemSelected. A quantity typed into the grid or Enter/Esc on it then sets SelectedStockLineId
 * and SelectedQuantity and decides whether the dialog closes. The tests also cover hiding rows
 * with no positive balance, a new search through FindTovarLinks::searchStock, and the window
 * placement stored in SettingsStore under a section named with the computer name.
 */
#include "data/settings/SettingsStore.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "workplace/stock/UFormFindTovar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A seeded row: its ID and its QNT_BALANCE.
struct Row
{
    int id;
    double balance;
};

// A stock search result of rows with these balances.
void searchResult(StockRowsModel &model, const QList<Row> &rows)
{
    QVector<StockRowsModel::Row> data;
    for (const Row &r : rows)
        data.append({r.id, QStringLiteral("Товар %1").arg(r.id), r.balance, 0.0});
    model.setRows({"ID", "TRADE_NAME", "QNT_BALANCE", "SELECTEDQNT"}, data);
}

void press(QWidget *target, int key)
{
    // Escape carries the ESC character as its text, every other key "\r".
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\r"));
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(FindTovar, ChoosingByQuantityEnterAndEsc)
{
    enum Action {
        Type,
        Enter,
        TypeThenEnter,
        Esc
    };
    const struct
    {
        const char *name;
        QList<Row> rows;
        int row;
        Action action;
        double typed;
        bool closed;
        int id;
        double quantity;
    } cases[] = {
        {"typed within balance closes", {{1, 2}}, 0, Type, 2, true, 1, 2},
        {"typed above balance is reset", {{1, 2}}, 0, Type, 3, false, 0, 0},
        {"typed zero is reset", {{1, 2}}, 0, Type, 0, false, 0, 0},
        {"typed negative is reset", {{1, 2}}, 0, Type, -1, false, 0, 0},
        {"above balance then Enter picks one", {{1, 2}}, 0, TypeThenEnter, 3, true, 1, 1},
        {"Enter picks one pack", {{1, 5}, {2, 3}}, 1, Enter, 0, true, 2, 1},
        {"Enter picks a part of a pack", {{1, 0.5}}, 0, Enter, 0, true, 1, 0.5},
        {"Esc cancels", {{1, 5}}, 0, Esc, 0, true, 0, 0},
    };
    for (const auto &c : cases) {
        TfrmFindTovar picker;
        StockRowsModel result;
        searchResult(result, c.rows);
        picker.prepare("x", result);
        picker.show();
        picker.DBGridEh1->setCurrentRow(c.row);
        const int column = picker.TblMemSelected.fieldIndex("SELECTEDQNT");
        if (c.action == Type || c.action == TypeThenEnter)
            picker.DBGridEh1->gridModel()->setData(picker.DBGridEh1->gridModel()->index(c.row, 0), c.typed);
        if (c.action == Enter || c.action == TypeThenEnter)
            press(picker.DBGridEh1->view(), Qt::Key_Return);
        if (c.action == Esc)
            press(picker.DBGridEh1->view(), Qt::Key_Escape);
        EXPECT_EQ(!picker.isVisible(), c.closed) << c.name;
        // Accepted only when the dialog closed with a quantity above 0, so Esc closes without
        // accepting.
        EXPECT_EQ(picker.result() == QDialog::Accepted, c.closed && c.quantity > 0) << c.name;
        EXPECT_EQ(picker.SelectedStockLineId, c.id) << c.name;
        EXPECT_DOUBLE_EQ(picker.SelectedQuantity, c.quantity) << c.name;
        if (!c.closed) {
            EXPECT_EQ(picker.TblMemSelected.selectedQuantity(c.row), 0.0) << c.name;
        }
        (void)column;
    }
}

TEST(FindTovar, RowsAtOrBelowZeroAreHiddenAndAnEmptyListIgnoresEnter)
{
    TfrmFindTovar picker;
    StockRowsModel result;
    // Balances of 0 and -1 are hidden, and the row with 0.25 stays.
    searchResult(result, {{1, 0}, {2, -1}, {3, 0.25}});
    picker.prepare("x", result);
    ASSERT_EQ(picker.TblMemSelected.rowCount(), 1);
    EXPECT_EQ(picker.TblMemSelected.value(0, "ID").toInt(), 3);

    StockRowsModel none;
    searchResult(none, {{1, 0}});
    // Every row is hidden here, so Enter leaves the dialog open with quantity 0 and reject()
    // closes it.
    picker.prepare("x", none);
    picker.show();
    press(picker.DBGridEh1->view(), Qt::Key_Return);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.SelectedQuantity, 0.0);
    picker.reject();
}

TEST(FindTovar, ChosenQuantityCellShowsOnlyAboveZero)
{
    TfrmFindTovar picker;
    StockRowsModel result;
    searchResult(result, {{1, 5}});
    picker.prepare("x", result);
    const QModelIndex cell = picker.DBGridEh1->gridModel()->index(0, 0);
    // A chosen quantity of 0 shows as an empty cell.
    EXPECT_FALSE(picker.DBGridEh1->gridModel()->data(cell, Qt::DisplayRole).isValid());
}

TEST(FindTovar, OwnSearchRefillsFromTheStockScreen)
{
    TfrmFindTovar picker;
    StockRowsModel first;
    searchResult(first, {{1, 5}});
    StockRowsModel second;
    searchResult(second, {{7, 1}, {8, 2}});
    QStringList searched;
    FindTovarLinks links;
    // Records each searched text and returns the second model as the new result.
    links.searchStock = [&](const QString &text) {
        searched << text;
        return &second;
    };
    picker.setLinks(links);
    picker.prepare("a", first);
    picker.pcTovars->setCurrentIndex(2);
    // Blank text starts no search but switches the tab back to index 0; " бинт " is trimmed to
    // "бинт" and refills two rows.
    picker.edtFind->setText("   ");
    press(picker.edtFind, Qt::Key_Return);
    EXPECT_TRUE(searched.isEmpty());
    EXPECT_EQ(picker.pcTovars->currentIndex(), 0);
    picker.edtFind->setText(" бинт ");
    press(picker.edtFind, Qt::Key_Return);
    EXPECT_EQ(searched, QStringList{"бинт"});
    EXPECT_EQ(picker.TblMemSelected.rowCount(), 2);
}

TEST(FindTovar, PlacementIsStoredAndRestored)
{
    QTemporaryDir dir;
    SettingsStoreOptions options;
    options.programDir = dir.path();
    options.computerName = "PC1";
    SettingsStore settings(options);
    FindTovarLinks links;
    links.settings = &settings;
    links.computerName = "PC1";
    StockRowsModel result;
    searchResult(result, {{1, 5}});

    QRect designed;
    {
        TfrmFindTovar picker;
        picker.setLinks(links);
        designed = picker.geometry();
        picker.prepare("x", result);
        picker.show();
        // Nothing is stored yet, so the first show keeps the size set when the dialog was built.
        EXPECT_EQ(picker.geometry().size(), designed.size()); // nothing stored yet
        picker.setGeometry(40, 50, 640, 360);
        picker.reject();
    }
    // Closing stores the placement; the width is read back as "640".
    EXPECT_EQ(settings.GetParam("Окно_подбора_товараPC1", "Ширина", ""), QStringLiteral("640"));
    // A non-integer height is written; the second show restores position and width but keeps the
    // built-in height.
    settings.SetParam("Окно_подбора_товараPC1", "Высота", "много");
    {
        TfrmFindTovar picker;
        picker.setLinks(links);
        picker.prepare("x", result);
        picker.show();
        EXPECT_EQ(picker.geometry().topLeft(), QPoint(40, 50));
        EXPECT_EQ(picker.width(), 640);
        EXPECT_EQ(picker.height(), designed.height()); // not an integer: kept
        picker.reject();
    }
}
