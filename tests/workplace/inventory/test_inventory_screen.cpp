/*
 * Tests the stock-count screen on a database seeded with two stock lines, with every link the
 * screen calls out through answered by fixture lambdas that record backups, period closes and
 * recounts. Each test seeds the count's tables first and then calls show(), because FormShow reads
 * the running count and fills the sheet from what is stored at that moment. The message and dialog
 * fakes record what was shown and play scripted answers, so a button click runs its whole flow
 * without user input. The tests check button visibility, whether the sheet is writable, the totals
 * and the stored rows after starting, changing, closing or failing to close a count.
 */
#include "tests/data/stock/fixture/StockFixture.h"
#include "workplace/inventory/UFormInventarization.h"
#include "workplace/inventory/UFormStartInventarization.h"
#include "workplace/inventory/UFormEndInventarization.h"

#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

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
        // Each lambda reads the fixture field when it is called, so a test that changes canEdit
        // before show() changes what the screen sees.
        links.canEdit = [this] { return canEdit; };
        links.backup = [this](const QString &prefix) { backups.append(prefix); };
        links.userId = [] { return 1; };
        links.closePeriodToYesterday = [this] { ++periodClosed; };
        links.recount = [this] { ++recounts; };
        form->setLinks(links);
        form->resize(900, 500);
    }
    static StockLineSeed seed(int id, const char *name, double balance, double price) { return stocktest::lineSeed(id, name, balance, price); }
    void exec(const QString &sql) { StockDatabase::exec(db.attachment(), sql); }
    // A running count 5 whose sheet holds both stock lines, one counted.
    void runningCount()
    {
        // Gives the sheet one row per incoming-document line. With the two seeded lines this makes
        // two rows.
        exec(QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR) select ID from TBL_PRIHOD_DOC_LINES"));
        exec(QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = 4 where PRIHOD_DOC_TOVAR = 1"));
        // Steps the CUR_INVENTARIZATION generator by 5. The screen takes this value as the running
        // count's number, which is why the tests expect Tag 5. The scalar result is ignored; only
        // the generator's side effect matters.
        db.database().scalar(QStringLiteral("select gen_id(CUR_INVENTARIZATION, 5) from RDB$DATABASE"));
    }
    void show()
    {
        form->show();
        // FormShow is the screen's own show handler and loads the count and the sheet, so data
        // seeded after this call is not seen until the sheet is read again.
        form->FormShow();
    }
    QStringList names()
    {
        QStringList list;
        // Gives the trade names in the sheet's row order, so comparisons also check the order.
        for (int row = 0; row < form->sheet().rowCount(); ++row)
            list.append(form->sheet().value(row, QStringLiteral("TRADE_NAME")).toString());
        return list;
    }

    StockDatabase db;
    // Records every message shown and answers questions with whatever answer a test has set.
    ui::ScopedMessageFake messages;
    // Runs the next modal dialog through the callback a test scripted, then closes it with the
    // scripted result.
    ui::ScopedDialogFake dialogs;
    QStringList backups;
    int periodClosed = 0;
    int recounts = 0;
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
    // With no count running the sheet stays read-only, even though the edit right is granted.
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
    // The first entry is the current count; the second is archive list 2.
    ASSERT_EQ(form->InvSelect->count(), 2);
    form->InvSelect->setCurrentIndex(1);
    // Calls the close-up handler that closing the drop-down would run; this switches the sheet to
    // the selected entry.
    form->InvSelectCloseUp();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Бинт")});
    EXPECT_FALSE(form->sheetWritable());
    EXPECT_FALSE(form->btnEndInv->isEnabled());
    // Both the sheet's own update path and the model's setData are checked, so an archive row
    // cannot be written through either one.
    EXPECT_FALSE(form->sheet().updateRow(0, {{QStringLiteral("REAL_BALANCE"), 9}}));
    const QModelIndex cell = form->sheet().model().index(0, form->sheet().dataset().fieldIndex(QStringLiteral("REAL_BALANCE")));
    EXPECT_FALSE(form->sheet().model().flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(form->sheet().model().setData(cell, 9));
    // The label still shows the working count's 4 × 10 and not the archive's 1 × 5 = 5.
    EXPECT_EQ(form->lblSumInv->text(), QStringLiteral("40.00"));
    EXPECT_EQ(db.database().scalar(QStringLiteral("select REAL_BALANCE from TBL_INVENTARIZATION_ARHIVE")).toString(), "1.0000");
}

TEST_F(InventoryScreen, WithoutTheEditRightTheCountIsReadOnly)
{
    // Set before show() so the screen reads the missing right while it loads.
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
    // The new total is 4 × 10 + 2.5 × 5 = 40 + 12.5 = 52.50.
    EXPECT_EQ(form->lblSumInv->text(), QStringLiteral("52.50"));
    EXPECT_EQ(db.database().scalar(QStringLiteral("select REAL_BALANCE from TBL_INVENTARIZATION where PRIHOD_DOC_TOVAR = 2")).toString(), "2.5000");
}

TEST_F(InventoryScreen, StartFromStockThroughTheButtonAndOptionsKeptOverAShow)
{
    show();
    dialogs.accept([](QDialog &d) {
        auto &start = static_cast<TfrmStartInventarization &>(d);
        start.rbFromBase->click();
        start.cbAddFoundedTovar->setChecked(true);
    });
    form->btnStartInv->click();
    EXPECT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmStartInventarization")});
    EXPECT_GT(form->Tag, 0);
    // The backup is taken once, and its prefix carries the new count's number.
    EXPECT_EQ(backups, QStringList{QStringLiteral("BeforeInv%1").arg(form->Tag)});
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Аспирин"), QStringLiteral("Бинт")}));
    EXPECT_TRUE(form->sheetWritable());
    EXPECT_FALSE(form->btnStartInv->isVisible());
    EXPECT_TRUE(form->btnEndInv->isVisible());
    EXPECT_TRUE(form->isEnabled());
    // Unchecks the box on the live dialog only. Hiding and showing the screen must restore it from
    // the stored header, where the earlier accepted start saved add-if-found as on.
    form->startDialog()->cbAddFoundedTovar->setChecked(false);
    form->FormHide();
    form->FormShow();
    EXPECT_TRUE(form->startDialog()->cbAddFoundedTovar->isChecked());
    EXPECT_TRUE(form->options().addIfFind);
}

TEST_F(InventoryScreen, CancelledParametersRestoreTheStoredOptions)
{
    runningCount();
    show();
    dialogs.script({[](QDialog &d) {
                        auto &start = static_cast<TfrmStartInventarization &>(d);
                        // While a count is running, its source cannot be switched to an empty
                        // sheet.
                        EXPECT_FALSE(start.rbEmpty->isEnabled());
                        start.cbZaprosQnt->setChecked(false);
                    },
                    QDialog::Rejected});
    form->btnInvParams->click();
    // Rejecting the dialog puts back the stored option, so the unchecked box does not stay.
    EXPECT_TRUE(form->startDialog()->cbZaprosQnt->isChecked());
    dialogs.accept([](QDialog &d) { static_cast<TfrmStartInventarization &>(d).cbZaprosQnt->setChecked(false); });
    form->btnInvParams->click();
    // Accepting the dialog writes the option to header 5 as 0.
    EXPECT_EQ(db.database().scalar(QStringLiteral("select QNT_TOVARS_ZAPROS from TBL_INVENTARIZATION_LIST where ID = 5")).toInt(), 0);
}

TEST_F(InventoryScreen, CloseThroughTheButtonEmptiesTheSheetAndMovesTheLockDate)
{
    runningCount();
    show();
    // The end dialog's button confirms the close before the dialog is accepted.
    dialogs.accept([](QDialog &d) { static_cast<TfrmEndInventarization &>(d).sBitBtn1->click(); });
    form->btnEndInv->click();
    ASSERT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmEndInventarization")});
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].startsWith(QStringLiteral("AfterInv-")));
    EXPECT_EQ(form->Tag, 0);
    EXPECT_EQ(periodClosed, 1);
    EXPECT_EQ(recounts, 1);
    EXPECT_EQ(form->sheet().rowCount(), 0);
    EXPECT_EQ(form->InvSelect->currentText(), QStringLiteral("Текущая инвентаризация"));
    EXPECT_TRUE(form->btnStartInv->isVisible());
    EXPECT_FALSE(form->btnEndInv->isVisible());
    // Both sheet rows are archived under the closed count's number 5.
    EXPECT_EQ(db.database().scalar(QStringLiteral("select count(*) from TBL_INVENTARIZATION_ARHIVE where INV_ID = 5")).toInt(), 2);
}

TEST_F(InventoryScreen, FailedCloseIsShownAndTheLockDateStays)
{
    runningCount();
    // Adds a third sheet row on which the close fails. The count stays at 5, the period link is
    // not called, an error is shown and all 3 rows remain in the sheet.
    exec(QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR, REAL_BALANCE, PRICE_ROZN) values (0, 1, -1)"));
    show();
    dialogs.accept([](QDialog &d) { static_cast<TfrmEndInventarization &>(d).sBitBtn1->click(); });
    form->btnEndInv->click();
    EXPECT_EQ(form->Tag, 5);
    EXPECT_EQ(periodClosed, 0);
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(form->sheet().rowCount(), 3);
}

TEST_F(InventoryScreen, CloseWithoutBasisAsksFirst)
{
    runningCount();
    // Marks every pay type with USE_KKM. Closing then first asks the user to confirm that the
    // shortage will not be written off.
    exec(QStringLiteral("update TBL_TYPES_PAY set USE_KKM = 1"));
    show();
    dialogs.accept([](QDialog &d) { static_cast<TfrmEndInventarization &>(d).sBitBtn1->click(); });
    messages.answer(ui::Button::No);
    // Answering No stops the close before the backup, so no backup prefix is recorded and the
    // count stays at 5.
    form->btnEndInv->click();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("недостача не будет списана")));
    EXPECT_TRUE(backups.isEmpty());
    EXPECT_EQ(form->Tag, 5);
}

TEST_F(InventoryScreen, SourceExplanations)
{
    // sourceInfoText gives the explanation shown for each sheet source.
    EXPECT_EQ(sourceInfoText(SheetSource::FromBase),
              QStringLiteral("в данном режиме инвентаризационная \r\n ведомость будет заполнена из имеющихся \r\n остатков "));
    EXPECT_TRUE(sourceInfoText(SheetSource::FromFile).contains(QStringLiteral("Вами файла")));
}
