// The portion dialog's arithmetic, its input rules and the receipt's portion action.
#include "tests/workplace/receipt/ReceiptFixture.h"
#include "workplace/portion/UFormSetFasovka.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QAction>
#include <QToolButton>

using namespace receipttest;

namespace {

TEST(PortionDialog, SplitsTheUnitsByThePackSize)
{
    // One input of units and pack size, with the labels expected for whole packs and remainder and
    // the fractional pack count.
    struct Case
    {
        int units, pack;
        QString whole, rest;
        double packs;
    };
    // For 25 units at 10 per pack, 25 / 10 gives 2 whole packs and 25 % 10 leaves 5, so 2.5 packs.
    // When there is no whole pack (7 or 0 units) the whole label stays empty rather than showing
    // "0", while a zero remainder still shows "0".
    const Case cases[] = {
        {25, 10, "2", "5", 2.5}, {15, 10, "1", "5", 1.5}, {7, 10, "", "7", 0.7}, {10, 10, "1", "0", 1.0}, {0, 10, "", "0", 0.0}, {4, 3, "1", "1", 1 + 1.0 / 3},
    };
    // One dialog is reused for every case, so fill must reset all labels from its own arguments
    // each time.
    TfrmSetFasovka dialog;
    for (const Case &c : cases) {
        dialog.fill(QStringLiteral("Анальгин"), QStringLiteral("Завод"), c.units, c.pack);
        EXPECT_EQ(dialog.lblIntegerPart->text(), c.whole) << c.units << "/" << c.pack;
        EXPECT_EQ(dialog.lblTopPart->text(), c.rest) << c.units << "/" << c.pack;
        EXPECT_EQ(dialog.lblDownPart->text(), QString::number(c.pack));
        EXPECT_EQ(dialog.lblFasovka->text(), QStringLiteral("/%1").arg(c.pack));
        // packs() must equal units divided by the pack size; for example, 4 units at 3 per pack
        // give 1 + 1/3. EXPECT_DOUBLE_EQ allows for rounding in that division.
        const PortionSplit split = dialog.result();
        EXPECT_EQ(split.units, c.units);
        EXPECT_DOUBLE_EQ(split.packs(), c.packs) << c.units << "/" << c.pack;
    }
}

TEST(PortionDialog, TakesDigitsAndBackspaceOnly)
{
    TfrmSetFasovka dialog;
    dialog.fill({}, {}, 12, 10);
    dialog.show();
    dialog.edtFasovka->setFocus();
    // end(false) moves the cursor after "12" without selecting, so accepted digits are appended.
    dialog.edtFasovka->end(false);
    // Characters as a keyboard of either layout sends them.
    for (const QChar c : QStringLiteral("a5ж -.,")) {
        // Digits carry their own key code and everything else carries Key_A, but each event's text
        // is the real character. Only "5" is accepted, which turns "12" into "125".
        QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(dialog.edtFasovka, &press);
    }
    EXPECT_EQ(dialog.edtFasovka->text(), QStringLiteral("125"));
    QTest::keyClick(dialog.edtFasovka, Qt::Key_Backspace);
    EXPECT_EQ(dialog.edtFasovka->text(), QStringLiteral("12"));

    // Paste: by the key, and text with letters put in another way.
    QApplication::clipboard()->setText(QStringLiteral("7"));
    // Both paste shortcuts must be ignored even when the clipboard holds only a digit, so the text
    // stays "12".
    QTest::keyClick(dialog.edtFasovka, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(dialog.edtFasovka, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(dialog.edtFasovka->text(), QStringLiteral("12"));
    // selectAll followed by insert would replace the whole text; rejecting "3x" must leave the old
    // text in place.
    dialog.edtFasovka->selectAll();
    dialog.edtFasovka->insert(QStringLiteral("3x"));
    EXPECT_EQ(dialog.edtFasovka->text(), QStringLiteral("12"));
    // Without a context menu there is no menu route to paste.
    EXPECT_EQ(dialog.edtFasovka->contextMenuPolicy(), Qt::NoContextMenu);
    // 12 units at 10 per pack show 1 whole pack with 2 units left.
    EXPECT_EQ(dialog.lblIntegerPart->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.lblTopPart->text(), QStringLiteral("2"));
}

TEST(PortionDialog, AskAnswersTheSplitAfterOkOnly)
{
    ui::ScopedDialogFake dialogs;
    // The dialog fake runs this callback on the dialog in place of showing it, then accepts it.
    dialogs.accept([](QDialog &dialog) {
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("edtFasovka"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("15"));
        // 25 units at 10 per pack give 2 whole packs and 5 units left.
        edit->setText(QStringLiteral("25"));
    });
    const auto split = askPortion(nullptr, QStringLiteral("Анальгин"), QStringLiteral("Завод"), 15, 10);
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->units, 25);
    EXPECT_EQ(split->wholePacks, 2);
    EXPECT_EQ(split->restUnits, 5);
    EXPECT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmSetFasovka")});

    // After a reject, askPortion gives no value. With a pack size of 1 it also gives none, and the
    // dialog count only reaching 2 shows that this call opened no dialog.
    dialogs.reject();
    EXPECT_FALSE(askPortion(nullptr, {}, {}, 15, 10).has_value());
    EXPECT_FALSE(askPortion(nullptr, {}, {}, 1, 1).has_value()); // whole packs only
    EXPECT_EQ(dialogs.dialogs.size(), 2);
}

// Reuses the receipt-screen fixture unchanged.
class ReceiptPortion : public ReceiptScreen
{};

TEST_F(ReceiptPortion, PortionSetsTheLineInPacksAndUnits)
{
    // A price of 100, 10 packs in stock and 10 units per pack, in StockSeed's field order.
    addStock({1001, "Анальгин", 100, 10, 10});
    // 1.5 packs of 10 is what makes the dialog open showing 15 units.
    check->AddStockLine(1001, 1.5);
    ASSERT_EQ(check->SQLCheckLines.rowCount(), 1);
    ASSERT_TRUE(check->btnFasovka->isEnabled());
    dialogs.accept([](QDialog &dialog) {
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("edtFasovka"));
        EXPECT_EQ(edit->text(), QStringLiteral("15"));
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("lblIntegerPart"))->text(), QStringLiteral("1"));
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("lblTopPart"))->text(), QStringLiteral("5"));
        edit->setText(QStringLiteral("25"));
    });
    // Entering 25 units stores QNT_SALE as 2.5 packs and QNT_FASOVKA as 25 units, and reserves 2.5
    // packs on the stock line.
    check->btnFasovka->click();
    // Tag holds the id of the open receipt, which is used to find its line.
    const int id = check->Tag;
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select QNT_SALE from TBL_CHECK_LINES where CHECK_ID = %1").arg(id)).toDouble(), 2.5);
    EXPECT_EQ(db.scalar(QStringLiteral("select QNT_FASOVKA from TBL_CHECK_LINES where CHECK_ID = %1").arg(id)).toInt(), 25);
    EXPECT_DOUBLE_EQ(reserved(1001), 2.5);

    // More than the free balance: capped at it.
    dialogs.accept([](QDialog &dialog) { dialog.findChild<QLineEdit *>(QStringLiteral("edtFasovka"))->setText("250"); });
    // 250 units is 25 packs, more than the 10 in stock, so the line is capped at 10.
    check->Action1->trigger();
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select QNT_SALE from TBL_CHECK_LINES where CHECK_ID = %1").arg(id)).toDouble(), 10);

    // Cancel changes nothing.
    dialogs.reject();
    // A rejected dialog must leave both the line and the reservation at 10.
    check->btnFasovka->click();
    EXPECT_DOUBLE_EQ(reserved(1001), 10);
}

TEST_F(ReceiptPortion, WholePackGoodsOpenNoDialog)
{
    // A pack size of 1 means whole packs only, and askPortion opens nothing for that case.
    addStock({1001, "Анальгин", 100, 10, 1});
    check->AddStockLine(1001, 1);
    check->Action1->trigger();
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
}

}
