/*
 * Opens the goods list on a copy of the template database filled with 300 demo rows. It checks the
 * cells, the footer, sorting by a title click and the card button. It then checks that a width and
 * a hidden column saved on hide come back for the same computer name only.
 */
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/tools/grid_demo/DemoGoods.h"
#include "tests/tools/grid_demo/UFormGridDemo.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "tests/support/schema/SchemaDatabase.h"

namespace {

struct GridDemoTest : ::testing::Test
{
    dbtest::TestDatabase db = schematest::templateCopy();
    TfrmEditTableProperties editor;
    void SetUp() override { createDemoGoods(db.attachment(), 300); }
};

TEST_F(GridDemoTest, ListShowsSortsAndKeepsItsLayout)
{
    fb::Transaction tr(db.attachment());
    {
        TfrmGridDemo form(db.attachment(), tr, editor, "KASSA-1");
        form.show();
        grid::DataGrid *g = form.DBGridEh1;
        ASSERT_EQ(g->rowCount(), 300);
        EXPECT_EQ(form.mnuConfig->actions().size(), 6 + 4);
        const grid::GridModel *m = g->gridModel();
        EXPECT_EQ(m->index(0, 0).data().toString(), "Анальгин таб. 500мг №10");
        // Row 1 stores price 4791 at scale 2 and quantity 85000 at scale 4. The column formats
        // show these as 47,91 and 8,5 with a decimal comma.
        EXPECT_EQ(m->index(1, 2).data().toString(), "47,91");
        EXPECT_EQ(m->index(1, 3).data().toString(), "8,5");
        EXPECT_EQ(m->index(0, 4).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        EXPECT_EQ(m->index(0, 5).data().toString(), "01.01.2025");
        // Sums of the numeric columns that store a footer.
        EXPECT_TRUE(g->footer()->isVisible());
        // NAME has no footer, while QUANT has a sum.
        EXPECT_EQ(g->footer()->text(0), "");
        EXPECT_FALSE(g->footer()->text(3).isEmpty());

        // A title click sorts by price, ascending.
        grid::GridHeader *h = g->titles();
        // Clicks 5 pixels inside column 2's left edge and 5 pixels above the header's bottom.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, h->height() - 5));
        for (int r = 1; r < g->rowCount(); ++r)
            ASSERT_LE(m->index(r - 1, 2).data(Qt::EditRole).toDouble(), m->index(r, 2).data(Qt::EditRole).toDouble());

        // The name column's button shows the current row's card.
        g->setCurrentRow(0);
        form.actShowCard->trigger();
        // After the sort, row 0 is the cheapest item, so a match here shows showCard mapping
        // through the sort.
        EXPECT_EQ(form.lblCurrent->text(), m->index(0, 0).data().toString());

        g->setColumnWidth(1, 201);
        form.mnuConfig->actions().at(5)->trigger(); // "Годен до" hidden
        form.hide();
    }
    // A new form for the same computer loads what the hide above saved, while another computer
    // gets the designed layout.
    TfrmGridDemo again(db.attachment(), tr, editor, "KASSA-1");
    again.show();
    EXPECT_EQ(again.DBGridEh1->columnWidth(1), 201);
    EXPECT_FALSE(again.DBGridEh1->isColumnVisible(5));
    TfrmGridDemo otherDesk(db.attachment(), tr, editor, "KASSA-2");
    otherDesk.show();
    EXPECT_TRUE(otherDesk.DBGridEh1->isColumnVisible(5));
}

}
