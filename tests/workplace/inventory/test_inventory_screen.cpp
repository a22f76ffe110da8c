#include "tests/data/stock/fixture/StockFixture.h"
#include "workplace/inventory/UFormInventarization.h"

#include "platform/grid/DataGrid.h"
#include "platform/ui/RecordingMessageService.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using stocktest::StockDatabase;
using stocktest::StockLineSeed;

namespace {

class InventoryScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.addStockLines({seed(1, "Аспирин", 2, 10), seed(2, "Бинт", 3, 5)});
        form = std::make_unique<TfrmInventarization>(db.attachment());
        InventarizationLinks links;
        links.canEdit = [this] { return canEdit; };
        form->setLinks(links);
        form->resize(900, 500);
    }
    static StockLineSeed seed(int id, const char *name, double balance, double price)
    {
        StockLineSeed s;
        s.id = id;
        s.tradeName = QString::fromUtf8(name);
        s.qntBalance = balance;
        s.priceRozn = price;
        return s;
    }
    void exec(const QString &sql) { StockDatabase::exec(db.attachment(), sql); }
    // A running count 5 whose sheet holds both stock lines, one counted.
    void runningCount()
    {
        exec(QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR) select ID from TBL_PRIHOD_DOC_LINES"));
        exec(QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = 4 where PRIHOD_DOC_TOVAR = 1"));
        db.database().scalar(QStringLiteral("select gen_id(CUR_INVENTARIZATION, 5) from RDB$DATABASE"));
    }
    void show()
    {
        form->show();
        form->FormShow();
    }
    QStringList names()
    {
        QStringList list;
        for (int row = 0; row < form->sheet().rowCount(); ++row)
            list.append(form->sheet().value(row, QStringLiteral("TRADE_NAME")).toString());
        return list;
    }

    StockDatabase db;
    ui::ScopedMessageFake messages;
    bool canEdit = true;
    std::unique_ptr<TfrmInventarization> form;
};

}

TEST_F(InventoryScreen, NoCountRunningShowsAnEmptyReadOnlySheet)
{
    show();
    EXPECT_EQ(form->Tag, 0);
    EXPECT_TRUE(form->btnStartInv->isVisible());
    EXPECT_FALSE(form->btnInvParams->isVisible());
    EXPECT_FALSE(form->btnEndInv->isVisible());
    EXPECT_EQ(form->DBGridEh1->rowCount(), 0);
    EXPECT_FALSE(form->sheetWritable());
    EXPECT_EQ(form->InvSelect->itemText(0), QStringLiteral("Текущая инвентаризация"));
}

TEST_F(InventoryScreen, RunningCountShowsItsSheetAndCreatesAMissingHeader)
{
    runningCount();
    show();
    EXPECT_EQ(form->Tag, 5);
    EXPECT_FALSE(form->btnStartInv->isVisible());
    EXPECT_TRUE(form->btnInvParams->isVisible());
    EXPECT_TRUE(form->btnEndInv->isVisible());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Аспирин"), QStringLiteral("Бинт")}));
    EXPECT_TRUE(form->sheetWritable());
    // The header's defaults: source 3, ask quantity and find incoming on.
    EXPECT_EQ(form->options().source, SheetSource::Empty);
    EXPECT_TRUE(form->options().zaprosQnt);
    EXPECT_TRUE(form->options().findPrihod);
    EXPECT_FALSE(form->options().addIfFind);
    // Totals of counted rows: 4 × 10.
    EXPECT_EQ(form->lblSumInv->text(), QStringLiteral("40.00"));
    EXPECT_EQ(form->lblSumInv->toolTip(), QStringLiteral("Упаковок - 4.000\r\nПозиций  - 1"));
}

TEST_F(InventoryScreen, ArchiveIsReadOnlyAndKeepsTheWorkingTotals)
{
    runningCount();
    exec(QStringLiteral("insert into TBL_INVENTARIZATION_LIST (ID, TYPE_LIST_TOVARS) values (2, 1)"));
    exec(QStringLiteral("insert into TBL_INVENTARIZATION_ARHIVE (ID, INV_ID, PRIHOD_DOC_TOVAR, CUR_BALANCE, REAL_BALANCE,"
                        " TRADE_NAME_ID, PRICE_ROZN) values (77, 2, 2, 3, 1, 2, 5)"));
    show();
    ASSERT_EQ(form->InvSelect->count(), 2);
    form->InvSelect->setCurrentIndex(1);
    form->InvSelectCloseUp();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Бинт")});
    EXPECT_FALSE(form->sheetWritable());
    EXPECT_FALSE(form->btnEndInv->isEnabled());
    EXPECT_FALSE(form->sheet().updateRow(0, {{QStringLiteral("REAL_BALANCE"), 9}}));
    const QModelIndex cell = form->sheet().model().index(0, form->sheet().dataset().fieldIndex(QStringLiteral("REAL_BALANCE")));
    EXPECT_FALSE(form->sheet().model().flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(form->sheet().model().setData(cell, 9));
    EXPECT_EQ(form->lblSumInv->text(), QStringLiteral("40.00"));
    EXPECT_EQ(db.database().scalar(QStringLiteral("select REAL_BALANCE from TBL_INVENTARIZATION_ARHIVE")).toString(), "1.0000");
}

TEST_F(InventoryScreen, WithoutTheEditRightTheCountIsReadOnly)
{
    canEdit = false;
    runningCount();
    show();
    EXPECT_FALSE(form->btnStartInv->isVisible());
    EXPECT_FALSE(form->btnInvParams->isVisible());
    EXPECT_FALSE(form->btnEndInv->isVisible());
    EXPECT_EQ(form->sheet().rowCount(), 2);
    EXPECT_FALSE(form->sheetWritable());
}

TEST_F(InventoryScreen, WorkingSheetRowsAreWrittenAndCommitted)
{
    runningCount();
    show();
    const int row = form->sheet().rowOf(QStringLiteral("PRIHOD_DOC_TOVAR"), 2);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(form->sheet().updateRow(row, {{QStringLiteral("REAL_BALANCE"), 2.5}}));
    EXPECT_EQ(form->lblSumInv->text(), QStringLiteral("52.50"));
    EXPECT_EQ(db.database().scalar(QStringLiteral("select REAL_BALANCE from TBL_INVENTARIZATION where PRIHOD_DOC_TOVAR = 2"))
                  .toString(), "2.5000");
}
