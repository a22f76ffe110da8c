// The documents journal on a real database: filters and their reset, the return,
// deletions with their question, and the replacement dialog.
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/ReturnRecovery.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "tests/workplace/support/GridKeys.h"
#include "workplace/docs/UFormDocs.h"
#include "workplace/docs/UFormSelPosToChange.h"
#include "workplace/payment/KKMFiscalRegister.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives TfrmDocs on its own, without the main window, over a fresh template copy. Its links
// return the fixture's register settings, create real fiscal register objects, allow edits on both
// pages, and count recounts and showings of held receipts.
class DocsScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.execute({QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (1, 1, 'Анальгин')"),
                    QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME) values (1, '1', current_date, 'Альфа')"),
                    QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME) values (2, '2', current_date - 5, 'Бета')"),
                    QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME) values (3, '3', current_date, 'Бета')"),
                    QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN, FASOVKA) "
                                   "values (11, 1, 1, 10, 10, 100, 1)"),
                    QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN, FASOVKA) "
                                   "values (31, 3, 1, 10, 10, 100, 1)"),
                    QStringLiteral("insert into TBL_CHECK (ID, USER_ID, TYPE_PAY) values (500, 1, 1)"),
                    QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, DISCOUNT_PROC) "
                                   "values (500, 11, 100, 2, 0)"),
                    QStringLiteral("update TBL_CHECK set STATE_CHECK = 3, SUM_CHECK = 200, NUM_KKM = '0012345678' where ID = 500"),
                    QStringLiteral("alter trigger TBL_CHECK_SET_DT_CHANGED inactive"),
                    QStringLiteral("insert into TBL_CHECK (ID, USER_ID, TYPE_PAY, STATE_CHECK, SUM_CHECK, DT_CLOSED, NUM_KKM, CONNECTION_ID) "
                                   "values (400, 2, 3, 3, 50, current_timestamp - 3, '', 0)"),
                    QStringLiteral("alter trigger TBL_CHECK_SET_DT_CHANGED active")});
        settings.useKKM = true;
        settings.typeKKM = 0;
        DocsLinks links;
        // Returns the fixture's settings by value at each call, so a change made to them later in
        // a test would be seen.
        links.settings = [this] { return settings; };
        links.registers = &KKMFiscalRegister::create;
        links.recount = [this] { ++recounts; };
        links.showHeldReceipts = [this] { ++heldShown; };
        links.canEditPrihod = [] { return true; };
        links.canEditRashod = [] { return true; };
        docs = std::make_unique<TfrmDocs>(db.attachment());
        docs->setLinks(std::move(links));
        docs->resize(1024, 700);
        // FormShow is called directly, so the lists are read without showing the widget.
        docs->FormShow();
    }
    // IDs in the dataset's row order, which the tests compare as the displayed order.
    QList<int> ids(fb::Dataset &list)
    {
        QList<int> result;
        for (int row = 0; row < list.rowCount(); ++row)
            result << list.value(row, QStringLiteral("ID")).toInt();
        return result;
    }
    int state(int id) { return db.scalar(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(id)).toInt(); }
    // The argument is pasted after "from", so callers may append a where clause to the table name.
    int count(const QString &table) { return db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }
    void toRashod() { docs->sPageControl1->setCurrentWidget(docs->tsRashodDocs); }

    ui::ScopedMessageFake messages;
    dbtest::TestDatabase db = schematest::templateCopy();
    ReceiptSettings settings;
    int recounts = 0, heldShown = 0;
    std::unique_ptr<TfrmDocs> docs;
};

} // namespace

TEST_F(DocsScreen, StartsWithTodayAndTheTabCloseButtonsResetTheFilters)
{
    // Only today's documents appear: 3, then 1. Document 2, five days old, is outside the date
    // filter.
    EXPECT_EQ(ids(docs->SQLPrihodDocs), (QList<int>{3, 1}));
    docs->edtPrihodDistribList->setCurrentIndex(docs->edtPrihodDistribList->findText(QStringLiteral("Бета")));
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run the
    // filter.
    emit docs->edtPrihodDistribList->activated(docs->edtPrihodDistribList->currentIndex());
    EXPECT_EQ(ids(docs->SQLPrihodDocs), (QList<int>{3}));
    // An empty "from" date sets no lower bound.
    docs->edtPrihodFrom->setDate(docs->edtPrihodFrom->minimumDate());
    // With the lower date bound gone, document 2 joins Бета's list after 3.
    EXPECT_EQ(ids(docs->SQLPrihodDocs), (QList<int>{3, 2}));
    emit docs->sPrihodDocFilter->tabCloseRequested(1);
    // Closing filter tab 1 resets the supplier but keeps the open date range, so all three
    // documents show.
    EXPECT_EQ(ids(docs->SQLPrihodDocs), (QList<int>{3, 1, 2}));
    emit docs->sPrihodDocFilter->tabCloseRequested(0);
    // Closing tab 0 puts the date back to today, and the list returns to 3 and 1.
    EXPECT_EQ(docs->edtPrihodFrom->date(), QDate::currentDate());
    EXPECT_EQ(ids(docs->SQLPrihodDocs), (QList<int>{3, 1}));

    toRashod();
    // Receipt 400, closed three days back, stays out of today's outgoing list.
    EXPECT_EQ(ids(docs->SQLRashodDocs), (QList<int>{500}));
    // Closing "По датам" empties both dates: every closed document.
    emit docs->sRashodDocFilter->tabCloseRequested(0);
    EXPECT_EQ(docs->edtRashodFrom->text().trimmed(), QString());
    EXPECT_EQ(ids(docs->SQLRashodDocs), (QList<int>{500, 400}));
    docs->edtTypePay->setCurrentIndex(docs->edtTypePay->findData(-3));
    emit docs->edtTypePay->activated(docs->edtTypePay->currentIndex());
    // Data -3 keeps only receipt 400, whose TYPE_PAY is 3; receipt 500 is paid with 1.
    EXPECT_EQ(ids(docs->SQLRashodDocs), (QList<int>{400}));
    emit docs->sRashodDocFilter->tabCloseRequested(2);
    // Closing tab 2 drops the type-pay filter, and both receipts show again.
    EXPECT_EQ(ids(docs->SQLRashodDocs), (QList<int>{500, 400}));
}

TEST_F(DocsScreen, ReturnAsksTwiceThenRefundsThroughTheRegister)
{
    toRashod();
    docs->DBGridEhRashodDocs->setCurrentRow(0);
    // The first Yes agrees to the return, and the second answers that the document should be kept.
    // The return stops there and receipt 500 stays at state 3.
    messages.answer(ui::Button::Yes);
    messages.answer(ui::Button::Yes); // keep the document
    docs->btnReturnClick();
    EXPECT_EQ(state(500), 3);
    EXPECT_EQ(messages.shown.at(0).text, QStringLiteral("Выполнить возврат чека №500 на сумму 200,00?"));
    EXPECT_EQ(messages.shown.at(1).text, QStringLiteral("Возможно документ требуется оставить?"));

    messages.answer(ui::Button::Yes);
    // Yes then No lets the return go through the register. The receipt reaches state 4, one
    // recount runs, held receipts are shown once, and the receipt leaves today's list.
    messages.answer(ui::Button::No);
    docs->btnReturnClick();
    EXPECT_EQ(state(500), 4);
    EXPECT_EQ(recounts, 1);
    EXPECT_EQ(heldShown, 1);
    EXPECT_EQ(ids(docs->SQLRashodDocs), QList<int>{});
}

// Either question of the return closed without an answer returns nothing.
TEST_F(DocsScreen, ReturnQuestionClosedWithoutAnAnswerReturnsNothing)
{
    toRashod();
    docs->DBGridEhRashodDocs->setCurrentRow(0);
    // Closing the first question unanswered stops the return before the second question is asked.
    messages.closeUnanswered();
    docs->btnReturnClick();
    EXPECT_EQ(messages.shown.size(), 1);
    messages.answer(ui::Button::Yes);
    // The second round asks both questions. The second one closed unanswered also stops the
    // return, so three messages appear in all and nothing is refunded.
    messages.closeUnanswered(); // "Возможно документ требуется оставить?"
    docs->btnReturnClick();
    ASSERT_EQ(messages.shown.size(), 3);
    EXPECT_EQ(messages.shown.at(2).text, QStringLiteral("Возможно документ требуется оставить?"));
    EXPECT_EQ(state(500), 3);
    EXPECT_EQ(recounts, 0);
}

// A return an earlier start left undecided keeps the journal: the next return asks
// its question again first, and goes on only once it is answered.
TEST_F(DocsScreen, AnUndecidedReturnIsAskedAgainBeforeTheNextReturn)
{
    // An undecided return of receipt 400 left in the journal at state Started.
    const CloseValues undecided{400, 5000, 0, 0, 0, 2, 3, QString()};
    PrintedJournal journal(PrintedJournal::returnPathFor(db.path()));
    ASSERT_TRUE(journal.write({PrintedJournal::State::Started, db.path(), undecided, {}}));
    toRashod();
    docs->DBGridEhRashodDocs->setCurrentRow(0);
    messages.answer(ui::Button::Yes);
    messages.answer(ui::Button::No);
    // Yes and No answer the new return's two questions. The third question, about the earlier
    // return, is closed unanswered, so neither receipt changes and the journal still names receipt
    // 400.
    messages.closeUnanswered();
    docs->btnReturnClick();
    ASSERT_EQ(messages.shown.size(), 3);
    EXPECT_EQ(messages.shown.at(2).text, receipt::returnQuestionText(undecided, 0));
    EXPECT_EQ(state(500), 3);
    EXPECT_EQ(state(400), 3);
    ASSERT_TRUE(journal.read().has_value());
    EXPECT_EQ(journal.read()->close.checkId, 400);

    messages.answer(ui::Button::Yes);
    messages.answer(ui::Button::No);
    // This time the earlier return is confirmed as printed. Receipt 400 is finished (state 4), the
    // new return of 500 then goes through (state 4), and the journal is removed.
    messages.answer(ui::Button::Yes); // the earlier return was printed
    docs->btnReturnClick();
    EXPECT_EQ(state(400), 4);
    EXPECT_EQ(state(500), 4);
    EXPECT_FALSE(journal.read().has_value());
}

TEST_F(DocsScreen, DeletionAsksFirst)
{
    toRashod();
    // Clearing the date filter brings receipt 400 into the list so it can be selected.
    emit docs->sRashodDocFilter->tabCloseRequested(0);
    const int row = int(ids(docs->SQLRashodDocs).indexOf(400));
    docs->DBGridEhRashodDocs->setCurrentRow(row);
    // No to the confirmation leaves both receipts in the table.
    messages.answer(ui::Button::No);
    docs->MenuItem1Click();
    EXPECT_EQ(messages.shown.last().caption, QStringLiteral("Подтверждение"));
    EXPECT_EQ(count(QStringLiteral("TBL_CHECK")), 2);
    messages.answer(ui::Button::Yes);
    docs->MenuItem1Click();
    // Yes deletes receipt 400, leaving 500, and triggers one recount.
    EXPECT_EQ(count(QStringLiteral("TBL_CHECK")), 1);
    EXPECT_EQ(recounts, 1);
}

// A document returned on another workstation after the list was read is not
// deleted: the user is told, the list is read again and no recount runs.
TEST_F(DocsScreen, DocumentReturnedElsewhereIsNotDeleted)
{
    toRashod();
    emit docs->sRashodDocFilter->tabCloseRequested(0);
    docs->DBGridEhRashodDocs->setCurrentRow(int(ids(docs->SQLRashodDocs).indexOf(400)));
    fb::Attachment other(dbtest::client());
    other.connect(db.options());
    // A second connection returns receipt 400 after the list was read, so the deletion meets a row
    // that has changed.
    dbtest::execute(other, {QStringLiteral("update TBL_CHECK set STATE_CHECK = 4 where ID = 400")});
    messages.answer(ui::Button::Yes);
    // The deletion goes through the menu action, not the handler, so the action's connection is
    // part of the check.
    docs->findChild<QAction *>(QStringLiteral("MenuItem1"))->trigger(); // "Удалить документ"
    EXPECT_EQ(state(400), 4);
    EXPECT_EQ(recounts, 0);
    EXPECT_EQ(messages.shown.last().text, QStringLiteral("Документ не удален: он уже изменен или удален на другом рабочем месте."));
    // Reading the list again drops receipt 400, now at state 4, leaving only 500.
    EXPECT_EQ(ids(docs->SQLRashodDocs), QList<int>{500});
}

// A value the database refuses, typed into a cell of either incoming grid, is
// reported and the cell goes back to what is stored.
TEST_F(DocsScreen, RefusedEditsOfTheIncomingGridsAreReported)
{
    docs->show();
    // Each edit types a value the database refuses: 60 characters into a text column, or "сто"
    // into a price. The value stored before the edit is what the cell must show afterwards.
    const struct
    {
        grid::DataGrid *grid;
        const char *field;
        QString typed;
        QString stored;
    } edits[] = {
        {docs->DBGridEhPrihodDocs, "DISTRIB_NAME", QString(60, u'Я'), QStringLiteral("Бета")},
        {docs->DBGridEhPrihodTovars, "SERIES_TOVAR", QString(60, u'S'), QString()},
        {docs->DBGridEhPrihodTovars, "PRICE_ROZN", QStringLiteral("сто"), QStringLiteral("100.00")},
    };
    for (const auto &e : edits) {
        messages.shown.clear();
        const QString field = QString::fromLatin1(e.field);
        const QString table =
            e.grid == docs->DBGridEhPrihodDocs ? QStringLiteral("TBL_PRIHOD_DOC where ID = 3") : QStringLiteral("TBL_PRIHOD_DOC_LINES where ID = 31");
        // Types the value into the cell at row 0 and expects exactly one error message, starting
        // with "Изменение не сохранено: ".
        ASSERT_TRUE(gridkeys::typeInto(e.grid, 0, field, e.typed)) << e.field;
        ASSERT_EQ(messages.shown.size(), 1) << e.field;
        EXPECT_EQ(messages.shown[0].icon, ui::Icon::Error);
        EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Изменение не сохранено: "))) << messages.shown[0].text.toStdString();
        EXPECT_EQ(db.scalar(QStringLiteral("select %1 from %2").arg(field, table)).toString(), e.stored) << e.field;
        const QModelIndex cell = e.grid->view()->currentIndex();
        EXPECT_EQ(cell.data(Qt::EditRole).toString(), e.stored) << e.field;
        // The editor is closed as well as reverted, so the rejected text is no longer shown.
        EXPECT_EQ(e.grid->view()->indexWidget(cell), nullptr) << e.field; // the editor is closed
    }
}

// The dialog deletes the document it was filled for; a change of the selector refills it.
TEST_F(DocsScreen, ReplacementDialogDeletesTheDocumentItFilled)
{
    TfrmPosToChangeToDelete dialog(db.attachment());
    dialog.recount = [this] { ++recounts; };
    // Tag carries the id of the document to delete. FormShow fills the table with that document's
    // sold lines, which is one line for document 1.
    dialog.Tag = 1;
    dialog.FormShow();
    ASSERT_EQ(dialog.DBGridEh1->rowCount(), 1);
    dialog.DBGridEh1->item(0, 8)->setText(QStringLiteral("31"));
    EXPECT_EQ(dialog.DBGridEh1->item(0, 6)->text(), QStringLiteral("Анальгин"));
    // The selector moves to another document: the table follows it.
    dialog.cbSelDoc->setCurrentIndex(dialog.cbSelDoc->findData(2));
    // Document 2 has no sold lines, so the table empties. Moving back to 1 shows its line again.
    EXPECT_EQ(dialog.DBGridEh1->rowCount(), 0);
    dialog.cbSelDoc->setCurrentIndex(dialog.cbSelDoc->findData(1));
    ASSERT_EQ(dialog.DBGridEh1->rowCount(), 1);
    dialog.DBGridEh1->item(0, 8)->setText(QStringLiteral("31"));
    // The deletion runs in the dialog's TrToDelete transaction, which the test commits before
    // reading.
    dialog.sBitBtn1Click();
    dialog.TrToDelete.commit();
    // Only document 1 is gone. Receipt 500's line now points at 31, and one recount has run.
    EXPECT_EQ(db.scalar(QStringLiteral("select list(ID) from TBL_PRIHOD_DOC")).toString(), "2,3");
    EXPECT_EQ(db.scalar(QStringLiteral("select PRIHOD_DOC_TOVAR from TBL_CHECK_LINES")).toInt(), 31);
    EXPECT_EQ(recounts, 1);
}

// Document 0 (an invoice stored without a header id) is deleted like any other, and
// a stock line of negative id (a count's surplus) picked in the goods picker is taken.
TEST_F(DocsScreen, ReplacementDialogTakesDocumentZeroAndANegativeStockLine)
{
    db.execute({QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME) values (0, '0', current_date, 'Гамма')"),
                QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN, FASOVKA) "
                               "values (1, 0, 1, 5, 10, 100, 1)"),
                QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN, FASOVKA) "
                               "values (-5, 2, 1, 3, 10, 100, 1)"),
                QStringLiteral("insert into TBL_CHECK (ID, USER_ID, TYPE_PAY) values (600, 1, 1)"),
                QStringLiteral("insert into TBL_CHECK_LINES (ID, CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, DISCOUNT_PROC) "
                               "values (6000, 600, 1, 100, 1, 0)"),
                QStringLiteral("update TBL_CHECK set STATE_CHECK = 3, SUM_CHECK = 100 where ID = 600")});
    const struct
    {
        int doc;
        int soldLine;
        int replacement;
    } cases[] = {{0, 6000, 31}, {1, 0, -5}};
    for (const auto &c : cases) {
        QStringList searched;
        TfrmPosToChangeToDelete dialog(db.attachment());
        dialog.recount = [this] { ++recounts; };
        // Stands in for the goods picker: it records the search text and returns the case's stock
        // line id.
        dialog.pickStockLine = [&searched, &c](const QString &text) {
            searched << text;
            return c.replacement;
        };
        dialog.Tag = c.doc;
        dialog.FormShow();
        EXPECT_EQ(dialog.cbSelDoc->currentData().toInt(), c.doc);
        ASSERT_EQ(dialog.DBGridEh1->rowCount(), 1) << c.doc;
        auto *pick = dialog.DBGridEh1->cellWidget(0, 6)->findChild<QToolButton *>("btnPickReplacement");
        ASSERT_NE(pick, nullptr);
        pick->click();
        // The search text is the sold price, 100,00 in both cases.
        EXPECT_EQ(searched, QStringList{QStringLiteral("100,00")});
        EXPECT_EQ(dialog.DBGridEh1->item(0, 8)->text(), QString::number(c.replacement)) << c.doc;
        EXPECT_EQ(dialog.DBGridEh1->item(0, 6)->text(), QStringLiteral("Анальгин")) << c.doc;
        dialog.sBitBtn1->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.doc;
        dialog.TrToDelete.commit();
        // The table argument carries its own where clause, so this counts only the deleted
        // document.
        EXPECT_EQ(count(QStringLiteral("TBL_PRIHOD_DOC where ID = %1").arg(c.doc)), 0) << c.doc;
        const QString sold = c.soldLine ? QStringLiteral("ID = %1").arg(c.soldLine) : QStringLiteral("CHECK_ID = 500");
        EXPECT_EQ(db.scalar(QStringLiteral("select PRIHOD_DOC_TOVAR from TBL_CHECK_LINES where ") + sold).toInt(), c.replacement) << c.doc;
    }
    // One recount per case. No message is shown, so document 0 and line -5 are accepted like any
    // other.
    EXPECT_EQ(recounts, 2);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}
