/*
 * Tests DataGrid against the goods model: title levels split on '|', title and row heights, footer
 * totals, cell buttons, check boxes, title clicks, column dragging and sorting. Each test sets its
 * columns with setColumns and often shows the form so that geometry is laid out. It then checks
 * header cell rects, the view's rows, signals or the source model.
 */
#include <QAction>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/platform/grid/GridFixture.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

using namespace grid;

namespace {

struct DataGridTest : ::testing::Test
{
    // The form is declared first, so it is built before and destroyed after the grid and the model
    // that it parents.
    QWidget form;
    DataGrid *dataGrid = new DataGrid(&form);
    QStandardItemModel *source = makeGoodsModel(&form);
    void SetUp() override
    {
        dataGrid->setObjectName("DBGridEh1");
        dataGrid->resize(600, 300);
        dataGrid->setModel(source);
    }
    // Titles are read as UTF-8 because they are Cyrillic, and a '|' splits a title into levels,
    // upper part first.
    static Column col(const char *field, const char *title, int width = 80)
    {
        Column c;
        c.fieldName = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        return c;
    }
};

TEST_F(DataGridTest, MultiLevelTitlesShareEqualUpperParts)
{
    // Columns 0 and 1 share the upper part and sit side by side; column 3 has the same upper part,
    // but QUANT stands between them.
    dataGrid->setColumns({col("NAME", "Товар|Название"), col("PRICE", "Товар|Цена"), col("QUANT", "Остаток"), col("IS_VITAL", "Товар|Флаг")});
    form.show();
    GridHeader *h = dataGrid->titles();
    const QRect shared = h->cellRect(0, 0);
    EXPECT_EQ(shared, h->cellRect(1, 0));
    // Two 80-pixel columns make 80 + 80 = 160.
    EXPECT_EQ(shared.width(), 160);
    // Equal upper parts span only neighbours.
    EXPECT_EQ(h->cellRect(3, 0).width(), 80);
    // A one-level title fills the full height.
    EXPECT_EQ(h->cellRect(2, 0).height(), h->height());
    EXPECT_EQ(h->cellRect(0, 1).top(), h->levelHeight());
    EXPECT_GE(h->height(), 2 * h->levelHeight());
    // Hiding the neighbour narrows the shared cell.
    dataGrid->setColumnVisible(1, false);
    EXPECT_EQ(h->cellRect(0, 0).width(), 80);
    // The hidden column keeps its set width.
    EXPECT_EQ(dataGrid->columnWidth(1), 80);
}

TEST_F(DataGridTest, VerticalTitleMakesTheTitleRowTaller)
{
    Column flag = col("IS_VITAL", "Жизненно важный");
    dataGrid->setColumns({col("NAME", "Товар")});
    // This is taken with one plain column, so the only change measured is the vertical check-box
    // title.
    const int plain = dataGrid->titles()->sizeHint().height();
    flag.checkBoxes = true;
    flag.verticalTitle = true;
    dataGrid->setColumns({col("NAME", "Товар"), flag});
    EXPECT_GT(dataGrid->titles()->sizeHint().height(), plain + 40);
}

TEST_F(DataGridTest, RowHeightIsLinesTimesTextHeightPlusSetting)
{
    QFont f("Liberation Serif");
    f.setPointSize(10);
    dataGrid->setGridFont(f);
    const int line = QFontMetrics(f).height();
    dataGrid->setRowHeightSetting(4);
    // The height is one text line of the grid font plus the setting; a later setting also resizes
    // the rows already in the view.
    EXPECT_EQ(dataGrid->rowPixelHeight(), line + 4);
    dataGrid->setColumns({col("NAME", "Товар")});
    EXPECT_EQ(dataGrid->view()->rowHeight(0), line + 4);
    dataGrid->setRowHeightSetting(22);
    EXPECT_EQ(dataGrid->view()->rowHeight(3), line + 22);
}

TEST_F(DataGridTest, FooterShowsSumsInColumnFormatAndTexts)
{
    Column name = col("NAME", "Товар");
    name.footer = {FooterKind::Text, "Итого:"};
    Column price = col("PRICE", "Цена");
    price.displayFormat = "#,##0.00";
    price.footer.kind = FooterKind::Sum;
    dataGrid->setColumns({name, price, col("QUANT", "Кол-во")});
    form.show();
    EXPECT_TRUE(dataGrid->footer()->isVisible());
    EXPECT_EQ(dataGrid->footer()->text(0), "Итого:");
    // Prices are 10.5 × (row + 1), so the sum is 10.5 × 15 = 157.5, which is shown through the
    // column's "#,##0.00" format as "157,50".
    EXPECT_EQ(dataGrid->footer()->text(1), "157,50");
    EXPECT_EQ(dataGrid->footer()->text(2), "");
    // With no column having a footer kind, the footer row is hidden.
    dataGrid->setColumns({col("QUANT", "Кол-во")});
    EXPECT_FALSE(dataGrid->footer()->isVisible());
}

TEST_F(DataGridTest, CellButtonRunsItsActionOnItsRow)
{
    QAction act(&form);
    act.setObjectName("actDelete");
    int currentAtTrigger = -1;
    QObject::connect(&act, &QAction::triggered, [&] { currentAtTrigger = dataGrid->currentRow(); });
    Column name = col("NAME", "Товар", 200);
    name.buttons = {{"actDelete", &act}};
    dataGrid->setColumns({name});
    form.show();
    QWidget *vp = dataGrid->view()->viewport();
    const QRect cell = dataGrid->view()->visualRect(dataGrid->gridModel()->index(2, 0));
    // A click 4 pixels inside the right edge of row 2's cell hits the button, which makes row 2
    // current before the action fires; a click near the left edge fires nothing.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    EXPECT_EQ(currentAtTrigger, 2);
    currentAtTrigger = -1;
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    EXPECT_EQ(currentAtTrigger, -1);
}

TEST_F(DataGridTest, CheckBoxClickTogglesTheFlag)
{
    Column flag = col("IS_VITAL", "Флаг");
    flag.checkBoxes = true;
    dataGrid->setColumns({flag});
    form.show();
    const QRect cell = dataGrid->view()->visualRect(dataGrid->gridModel()->index(0, 0));
    QTest::mouseClick(dataGrid->view()->viewport(), Qt::LeftButton, {}, cell.center());
    // Row 0's IS_VITAL starts at 0; the click sets it to 1 in the source model, and Space on the
    // current cell sets it back.
    EXPECT_EQ(source->data(source->index(0, 3)).toInt(), 1);
    dataGrid->view()->setFocus();
    QTest::keyClick(dataGrid->view(), Qt::Key_Space);
    EXPECT_EQ(source->data(source->index(0, 3)).toInt(), 0);
}

TEST_F(DataGridTest, IndicatorTitleAndTitleClicksAreReported)
{
    dataGrid->setColumns({col("NAME", "Товар"), col("PRICE", "Цена")});
    form.show();
    QSignalSpy pressed(dataGrid, &DataGrid::indicatorTitlePressed);
    QSignalSpy clicked(dataGrid, &DataGrid::titleClicked);
    auto *corner = dataGrid->findChild<QToolButton *>("indicatorTitle");
    ASSERT_NE(corner, nullptr);
    QTest::mousePress(corner, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(pressed.count(), 1);
    // The signal gives the press point in grid coordinates, not in the corner button's own
    // coordinates.
    EXPECT_EQ(pressed[0][0].toPoint(), corner->mapTo(dataGrid, QPoint(3, 3)));
    GridHeader *h = dataGrid->titles();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 1);
}

TEST_F(DataGridTest, DraggedColumnTakesItsNewPosition)
{
    dataGrid->setColumns({col("NAME", "Товар", 100), col("PRICE", "Цена", 60), col("QUANT", "Кол-во", 70)});
    dataGrid->setCurrentRow(3);
    dataGrid->titles()->moveSection(0, 2);
    QCoreApplication::processEvents();
    ASSERT_EQ(dataGrid->columnCount(), 3);
    // Once events are processed, the column list itself is reordered and the header's visual order
    // is back to identity, so the 100-pixel width and the model data move with NAME, while the
    // current row stays 3.
    EXPECT_EQ(dataGrid->column(0).fieldName, "PRICE");
    EXPECT_EQ(dataGrid->column(2).fieldName, "NAME");
    EXPECT_EQ(dataGrid->columnWidth(2), 100);
    EXPECT_EQ(dataGrid->titles()->visualIndex(2), 2);
    EXPECT_EQ(dataGrid->gridModel()->index(0, 2).data().toString(), "Цитрамон");
    EXPECT_EQ(dataGrid->currentRow(), 3);
}

TEST_F(DataGridTest, SortKeepsTheCurrentRecord)
{
    dataGrid->setColumns({col("NAME", "Товар")});
    dataGrid->setCurrentRow(0); // "Цитрамон"
    ASSERT_TRUE(dataGrid->sortByColumn(0));
    // Ordered without regard to case, the names run Анальгин, аспирин, Бинт, валидол, Цитрамон, so
    // the current record moves to view row 4 while its source row stays 0.
    EXPECT_EQ(dataGrid->currentRow(), 4);
    EXPECT_EQ(dataGrid->currentSourceRow(), 0);
}

}
