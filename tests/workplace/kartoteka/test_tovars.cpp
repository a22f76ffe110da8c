/*
 * Drives the goods window TfrmTovars through its widgets and synthetic key events over a small
 * seeded goods database. It checks the card-file list with its in-stock filter and search, the
 * sales journal's date, text and sold-out filters, and the product-movement dialog the window
 * opens for the current trade name. Each TEST_F gets a fresh fixture, so the form is rebuilt and
 * FormShow runs before every test. A last, fixture-free test checks that TfrmProductMovement takes
 * its geometry from the picker window's settings keys first, lets its own keys override them, and
 * saves to its own keys.
 */
#include "workplace/kartoteka/UFormProductMovement.h"
#include "workplace/kartoteka/UFormTovars.h"
#include "tests/data/kartoteka/fixture/KartotekaFixture.h"

#include "data/invoice/ManualInvoice.h"
#include "data/settings/SettingsStore.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The goods screen over Аспирин (two makers), a sold-out Бинт and one sale.
class TovarsTest : public ::testing::Test
{
protected:
    // Seeds Аспирин from both makers, Бинт with balance 0, a timed sale and a sale on an open
    // receipt with no time. The form is built and FormShow called only after all rows exist, so
    // its first queries see the whole data set.
    void SetUp() override
    {
        db.tradeName(1, QStringLiteral("Аспирин"));
        db.tradeName(2, QStringLiteral("Бинт"));
        db.fabrName(1, QStringLiteral("Завод А"));
        db.fabrName(2, QStringLiteral("Завод Б"));
        db.stockLine({10, 1, 1, 1, 2.5, 2.5});
        db.stockLine({11, 1, 1, 2, 4, 4});
        db.stockLine({20, 1, 2, 1, 3, 0});
        db.receipt(1, QDateTime(QDate(2026, 5, 5), QTime(10, 0)), 1);
        db.receiptLine(1, 1, 11, 1, 120);
        db.receipt(2, QVariant()); // open, no time
        db.receiptLine(2, 2, 20, 1, 20);
        db.setBalance(20, 0);
        // The form gets the movement window by pointer. movement is declared before form, so form
        // is destroyed first and never outlives the window it points to.
        form = std::make_unique<TfrmTovars>(db.attachment(), &movement);
        form->resize(1000, 600);
        form->show();
        form->FormShow();
    }
    // Sends one bare key press synchronously, with no text, so only key handlers such as those for
    // Return, Enter, Escape and Delete react.
    void press(QWidget *target, int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    // Typed as key presses, so the edit reports the edit.
    void type(QWidget *target, const QString &text)
    {
        // One event per character, with key code 0 and the character as the event text, so the
        // edit inserts it at the cursor.
        for (const QChar c : text) {
            QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &e);
        }
    }
    // Maps the grid's current row back to a source row of kartoteka, so the result stays right
    // when the grid's row order differs from the model's. Example: "Аспирин/Завод Б".
    QString currentName() const
    {
        return form->kartoteka.value(form->DBGridEhKartoteka->currentSourceRow(), QStringLiteral("TRADE_NAME")).toString() + QLatin1Char('/')
               + form->kartoteka.value(form->DBGridEhKartoteka->currentSourceRow(), QStringLiteral("FABR_NAME")).toString();
    }

    kartotekatest::GoodsDatabase db;
    // These fakes replace message boxes and modal dialogs for the fixture's lifetime, so nothing
    // blocks and tests can read what was shown.
    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    TfrmProductMovement movement;
    std::unique_ptr<TfrmTovars> form;
};

} // namespace

// Card file: in stock is the default, unticking it keeps the selected goods, typing arms the
// search timer, Return runs the search at once, and Escape undoes both the search and the filter
// change.
TEST_F(TovarsTest, CardFileSearchReselectsAndResets)
{
    EXPECT_TRUE(form->cbInStock->isChecked());
    EXPECT_EQ(form->kartoteka.rowCount(), 2); // Бинт is sold out
    form->pcTovars->setCurrentWidget(form->tsKartoteka);
    form->DBGridEhKartoteka->setCurrentRow(1);
    EXPECT_EQ(currentName(), QStringLiteral("Аспирин/Завод Б"));

    // The reload after the click changes the row count from 2 to 3, yet the current row must stay
    // on the same goods.
    form->cbInStock->click(); // unticked: Бинт is back
    EXPECT_EQ(form->kartoteka.rowCount(), 3);
    EXPECT_EQ(currentName(), QStringLiteral("Аспирин/Завод Б"));

    form->edtFindKartoteka->setFocus();
    type(form->edtFindKartoteka, QStringLiteral("бинт"));
    // Typing only arms TimerFind. The search runs when the timer fires, or on Return, which stops
    // the timer.
    EXPECT_TRUE(form->TimerFind->isActive());
    press(form->edtFindKartoteka, Qt::Key_Return);
    EXPECT_FALSE(form->TimerFind->isActive());
    ASSERT_EQ(form->kartoteka.rowCount(), 1);

    // Escape clears the text and also ticks cbInStock again, so the list goes back to the two
    // stocked rows.
    press(form->edtFindKartoteka, Qt::Key_Escape);
    EXPECT_TRUE(form->edtFindKartoteka->text().isEmpty());
    EXPECT_TRUE(form->cbInStock->isChecked());
    EXPECT_EQ(form->kartoteka.rowCount(), 2);
}

TEST_F(TovarsTest, SalesDatesFilterAndDebounce)
{
    // Today by default: nothing sold today.
    EXPECT_EQ(form->sales.rowCount(), 0);
    // Default-constructed, invalid dates remove both bounds of the range.
    form->setSalesDates({}, {});
    EXPECT_EQ(form->sales.rowCount(), 2); // the open receipt's line too
    // A from-date on the timed receipt's day keeps its line. The open receipt has no time, so any
    // from-bound drops it.
    form->setSalesDates(QDate(2026, 5, 5), {});
    EXPECT_EQ(form->sales.rowCount(), 1);
    form->setSalesDates({}, {});
    form->pcTovars->setCurrentWidget(form->tsSales);
    type(form->edtFindSales, QStringLiteral("бин"));
    press(form->edtFindSales, Qt::Key_Enter); // before the 800 ms
    ASSERT_EQ(form->sales.rowCount(), 1);
    EXPECT_EQ(form->sales.value(0, QStringLiteral("TRADE_NAME")).toString(), QStringLiteral("Бинт"));
    // Бинт has balance 0, so it stays when the sold-out filter is ticked.
    form->cbEnded->setChecked(true);
    EXPECT_EQ(form->sales.rowCount(), 1);
    // Delete leaves the date edit with blank text rather than a date.
    press(form->dtFrom, Qt::Key_Delete);
    EXPECT_EQ(form->dtFrom->text().trimmed(), QString());
}

// A manual document's stock lines have no maker: the sales journal still finds their
// balance, and does not list them as sold out.
TEST_F(TovarsTest, GoodsWithoutAMakerKeepTheirBalanceInTheSalesJournal)
{
    const int doc = invoice::storeManualInvoice(db.attachment(), QStringLiteral("7"), QStringLiteral("Ручной"), {{2, QStringLiteral("Пластырь"), 5, 10}});
    // The new line's id is read back by its document id, because the sale below has to point at
    // that line.
    const int line = db.database().scalar(QStringLiteral("select ID from TBL_PRIHOD_DOC_LINES where PRIHOD_DOC_ID = %1").arg(doc)).toInt();
    ASSERT_TRUE(db.database().scalar(QStringLiteral("select FABR_NAME_ID from TBL_PRIHOD_DOC_LINES where ID = %1").arg(line)).isNull());
    // The sale is tied to the maker-less line. The journal must still find that line's balance,
    // which is 4 below.
    db.receipt(3, QDateTime(QDate(2026, 5, 7), QTime(11, 0)), 1);
    db.receiptLine(3, 3, line, 1, 10);
    form->setSalesDates({}, {});
    form->pcTovars->setCurrentWidget(form->tsSales);
    type(form->edtFindSales, QStringLiteral("плас"));
    press(form->edtFindSales, Qt::Key_Enter);
    ASSERT_EQ(form->sales.rowCount(), 1);
    EXPECT_DOUBLE_EQ(form->sales.value(0, QStringLiteral("QNT_BALANCE")).toDouble(), 4);
    // A positive balance means the line is not sold out, so ticking cbEnded empties the list.
    form->cbEnded->setChecked(true);
    EXPECT_EQ(form->sales.rowCount(), 0);
}

TEST_F(TovarsTest, MovementOfTheCurrentTradeNameInItsWindow)
{
    // Row 0 is an Аспирин row, the trade name with two stock lines and one sale.
    form->DBGridEhKartoteka->setCurrentRow(0);
    int shownRows = -1;
    QString prihod;
    // The callback runs while the modal dialog is up, so it captures what the grid shows at that
    // moment.
    dialogs.accept([&](QDialog &) {
        shownRows = movement.rows.rowCount();
        const int col = movement.DBGridEh1->columnOfField(QStringLiteral("QNT_PRIHOD"));
        prihod = movement.DBGridEh1->gridModel()->index(0, col).data().toString();
    });
    form->btnMovementClick();
    EXPECT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmProductMovement")});
    EXPECT_EQ(shownRows, 3); // both makers' lines and the sale
    // Grid text uses a comma separator and three decimals. Which receipt line comes first is not
    // fixed, so either quantity passes.
    EXPECT_TRUE(prihod == QStringLiteral("2,500") || prihod == QStringLiteral("4,000")) << prihod.toStdString();
    int sale = -1;
    // The sale is found by TYPE_DOC in the source model and then mapped to its grid row, because
    // the grid may order rows differently.
    for (int r = 0; r < movement.rows.rowCount(); ++r)
        if (movement.rows.value(r, QStringLiteral("TYPE_DOC")).toInt() == 1)
            sale = r;
    ASSERT_GE(sale, 0);
    const grid::GridModel *m = movement.DBGridEh1->gridModel();
    const int row = m->rowOfSourceRow(sale);
    EXPECT_EQ(m->index(row, movement.DBGridEh1->columnOfField(QStringLiteral("TYPE_DOC"))).data().toString(), QStringLiteral("Расход"));
    EXPECT_EQ(m->index(row, movement.DBGridEh1->columnOfField(QStringLiteral("QNT_PRIHOD"))).data().toString(), QString());
}

// Placement comes from two sources. The picker's section, named by window name plus computer name,
// sets the first geometry. The window's own section then overrides it key by key, and
// savePlacement writes only to the own section.
TEST(ProductMovementPlacement, PickerKeysThenOwnKeysClamped)
{
    QTemporaryDir dir;
    SettingsStoreOptions options;
    options.programDir = dir.path();
    options.computerName = QStringLiteral("PC1");
    SettingsStore store(options);
    const QString picker = QStringLiteral("Окно_подбора_товара") + QStringLiteral("PC1");
    store.SetParam(picker, QStringLiteral("Левая_позиция"), QStringLiteral("30"));
    store.SetParam(picker, QStringLiteral("Верхняя_позиция"), QStringLiteral("40"));
    store.SetParam(picker, QStringLiteral("Ширина"), QStringLiteral("500"));
    store.SetParam(picker, QStringLiteral("Высота"), QStringLiteral("300"));
    TfrmProductMovement window;
    window.setPlacement(&store, picker);
    window.restorePlacement();
    EXPECT_EQ(window.geometry(), QRect(30, 40, 500, 300));

    // Top -5 is clamped to 0, and Height 3 and Width 10 are raised to at least 20 and 40. Left
    // "abc" is not an integer and is skipped.
    store.SetParam(QStringLiteral("frmProductMovement"), QStringLiteral("Top"), QStringLiteral("-5"));
    store.SetParam(QStringLiteral("frmProductMovement"), QStringLiteral("Left"), QStringLiteral("abc"));
    store.SetParam(QStringLiteral("frmProductMovement"), QStringLiteral("Height"), QStringLiteral("3"));
    store.SetParam(QStringLiteral("frmProductMovement"), QStringLiteral("Width"), QStringLiteral("10"));
    window.restorePlacement();
    const QRect g = window.geometry();
    EXPECT_EQ(g.y(), 0);
    EXPECT_EQ(g.x(), 30); // not an integer: the picker's value stays
    EXPECT_GE(g.height(), 20);
    EXPECT_GE(g.width(), 40);

    // The saved values are the current geometry, written to frmProductMovement and not to the
    // picker's section.
    window.setGeometry(70, 80, 640, 360);
    window.savePlacement();
    EXPECT_EQ(store.GetParam(QStringLiteral("frmProductMovement"), QStringLiteral("Left"), QString()), QStringLiteral("70"));
    EXPECT_EQ(store.GetParam(QStringLiteral("frmProductMovement"), QStringLiteral("Width"), QString()), QStringLiteral("640"));
}
