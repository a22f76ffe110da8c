/*
 * Tests the stock screen's keyboard handling. Characters typed on the grid go into the search
 * edit, the search runs after a pause or at once on Enter in the edit, and Escape clears it. Enter
 * on the grid adds the current line to the receipt, the invoice or the print list, depending on
 * the direction combo. Tests call TimerFindTimer by hand instead of waiting for the timer.
 */
#include "tests/workplace/stock/StockScreenFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

TEST_F(StockScreenTest, TypedCharactersGoToTheSearchEditAtItsCaret)
{
    open({line(1, "Аспирин")});
    form->edtFindByName->setText("асирин");
    form->edtFindByName->setCursorPosition(2);
    // Inserting "п" at caret 2 of "асирин" gives "аспирин", with the caret moving to 3.
    pressOnGrid(0, QStringLiteral("п"));
    EXPECT_EQ(form->edtFindByName->text(), QStringLiteral("аспирин"));
    EXPECT_EQ(form->edtFindByName->cursorPosition(), 3);
    EXPECT_TRUE(form->TimerFind->isActive());

    // Characters outside the search set are dropped.
    for (const char *other : {"!", "Ё", "+"})
        pressOnGrid(0, QString::fromUtf8(other));
    EXPECT_EQ(form->edtFindByName->text(), QStringLiteral("аспирин"));

    // A selection is replaced.
    form->edtFindByName->selectAll();
    pressOnGrid(Qt::Key_2, "2");
    EXPECT_EQ(form->edtFindByName->text(), QStringLiteral("2"));
}

TEST_F(StockScreenTest, BackspaceEscAndEnter)
{
    open({line(1, "Аспирин"), line(2, "Бинт")});
    form->edtFindByName->setText("бинтт");
    form->edtFindByName->setCursorPosition(1);
    // Backspace removes the last character and leaves the caret at the end, even with the caret at
    // 1: "бинтт" becomes "бинт", caret 4.
    pressOnGrid(Qt::Key_Backspace, "\b");
    EXPECT_EQ(form->edtFindByName->text(), QStringLiteral("бинт"));
    EXPECT_EQ(form->edtFindByName->cursorPosition(), 4);

    // Enter in the edit searches at once.
    pressOnEdit(Qt::Key_Return, "\r");
    EXPECT_FALSE(form->TimerFind->isActive());
    EXPECT_EQ(listedIds(), QList<int>{2});

    // Esc in the grid clears the search and lists everything.
    pressOnGrid(Qt::Key_Escape, "\x1b");
    EXPECT_TRUE(form->edtFindByName->text().isEmpty());
    EXPECT_EQ(listedIds(), (QList<int>{1, 2}));

    // Typing into the edit goes through the grid's handler; Esc there clears too.
    pressOnEdit(Qt::Key_A, QStringLiteral("а"));
    EXPECT_EQ(form->edtFindByName->text(), QStringLiteral("а"));
    pressOnEdit(Qt::Key_Escape, "\x1b");
    EXPECT_TRUE(form->edtFindByName->text().isEmpty());
}

TEST_F(StockScreenTest, SearchWaitsForAPauseInTyping)
{
    open({line(1, "Аспирин"), line(2, "Бинт")});
    pressOnGrid(0, QStringLiteral("б"));
    EXPECT_TRUE(form->TimerFind->isActive());
    EXPECT_EQ(form->TimerFind->interval(), 500);
    EXPECT_EQ(listedIds(), (QList<int>{1, 2})); // not yet
    form->TimerFindTimer();
    EXPECT_EQ(listedIds(), QList<int>{2});
}

TEST_F(StockScreenTest, EnterInGridAddsOnePackByDirection)
{
    // The 0.5 balance still gives a quantity of 1.0, so one pack is added even when less than one
    // is in stock.
    open({line(1, "Аспирин", 0.5), line(2, "Бинт", 5)});
    search("аспирин");
    form->cmbDirect->setCurrentIndex(TfrmAssortiment::DirCheck);
    pressOnGrid(Qt::Key_Return, "\r");
    EXPECT_EQ(receipt.added, (QList<AddedLine>{{1, 1.0}}));
    // The search text is left selected after adding, so the next typing replaces it.
    EXPECT_EQ(form->edtFindByName->selectedText(), QStringLiteral("аспирин"));

    form->cmbDirect->setCurrentIndex(TfrmAssortiment::DirRashodNaklad);
    pressOnGrid(Qt::Key_Return, "\r");
    EXPECT_EQ(invoice.added, (QList<AddedLine>{{1, 1.0}}));

    // Neither the inventory nor the defect direction adds anything to either sink.
    for (int direction : {TfrmAssortiment::DirInventarization, TfrmAssortiment::DirDefectura}) {
        form->cmbDirect->setCurrentIndex(direction);
        pressOnGrid(Qt::Key_Return, "\r");
    }
    EXPECT_EQ(receipt.added.size(), 1);
    EXPECT_EQ(invoice.added.size(), 1);

    form->cmbDirect->setCurrentIndex(TfrmAssortiment::DirPrintList);
    pressOnGrid(Qt::Key_Return, "\r");
    pressOnGrid(Qt::Key_Return, "\r");
    EXPECT_EQ(scalar("select count(*) from TBL_NAMES_TO_PRINT where PRIHOD_TOVAR_ID = 1").toInt(), 1);
    EXPECT_EQ(receipt.added.size(), 1);
}

TEST_F(StockScreenTest, EnterWithABarcodeSearchesAtOnce)
{
    stocktest::StockLineSeed withCode = line(7, "Бинт", 3);
    withCode.ean13 = "4601234567893";
    open({line(1, "Аспирин"), withCode});
    form->cmbDirect->setCurrentIndex(TfrmAssortiment::DirCheck);
    // For a barcode in the edit, Enter on the grid searches at once, with no call to
    // TimerFindTimer, and then adds the one line found.
    form->edtFindByName->setText("4601234567893");
    pressOnGrid(Qt::Key_Return, "\r");
    EXPECT_EQ(listedIds(), QList<int>{7});
    EXPECT_EQ(receipt.added, (QList<AddedLine>{{7, 1.0}}));
}
