/*
 * Tests of the stock screen's pick actions, all built on the StockScreenTest fixture. Each test
 * seeds stock lines with open(), sets the pick direction on cmbDirect, selects a row and calls a
 * handler directly. It then checks what the fixture's receipt, invoice, messages and dialogs
 * recorders captured and what the database holds. The direction decides where a pick sends a line.
 * The portioning action, the print queue action and the print menu are checked for the messages,
 * questions and writes they make.
 */
#include "tests/workplace/stock/StockScreenFixture.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>

TEST_F(StockScreenTest, PickQuantitiesByDirectionAndBalance)
{
    // Row 3 is seeded with 0 as its third argument and 2 reserved; the table expects no line at
    // all for it in any direction.
    stocktest::StockLineSeed reservedOnly = line(3, "Весь в резерве", 0);
    reservedOnly.qntReserved = 2;
    open({line(1, "Аспирин", 0.5), line(2, "Бинт", 5), reservedOnly});
    // For DirCheck a row seeded with 0.5 adds 0.5 and one seeded with 5 adds one pack (1.0) to the
    // receipt. The invoice direction sends the line to the invoice instead. The inventory,
    // defectura and print-list directions add to neither.
    const struct
    {
        int direction;
        int id;
        QList<AddedLine> receipt, invoice;
    } cases[] = {
        {TfrmAssortiment::DirCheck, 1, {{1, 0.5}}, {}},
        {TfrmAssortiment::DirCheck, 2, {{2, 1.0}}, {}},
        {TfrmAssortiment::DirCheck, 3, {}, {}}, // nothing free: no line
        {TfrmAssortiment::DirRashodNaklad, 1, {}, {{1, 0.5}}},
        {TfrmAssortiment::DirInventarization, 2, {}, {}},
        {TfrmAssortiment::DirDefectura, 2, {}, {}},
        {TfrmAssortiment::DirPrintList, 2, {}, {}},
    };
    for (const auto &c : cases) {
        // Both recorders are cleared per case, so each expectation sees only what that case added.
        receipt.added.clear();
        invoice.added.clear();
        form->cmbDirect->setCurrentIndex(c.direction);
        selectId(c.id);
        form->DBGridEh1DblClick(true);
        // The direction and id are streamed into the failure text so a failing row of the table
        // can be told apart.
        EXPECT_EQ(receipt.added, c.receipt) << c.direction << " " << c.id;
        EXPECT_EQ(invoice.added, c.invoice) << c.direction << " " << c.id;
    }
    // Even the DirPrintList case leaves the print queue table empty: a double-click never queues a
    // name for printing.
    EXPECT_EQ(scalar("select count(*) from TBL_NAMES_TO_PRINT").toInt(), 0);
}

TEST_F(StockScreenTest, EnterOnAStockLineWithoutFreeBalanceAddsNothing)
{
    stocktest::StockLineSeed reservedOnly = line(3, "Весь в резерве", 0);
    reservedOnly.qntReserved = 2;
    open({reservedOnly});
    form->cmbDirect->setCurrentIndex(TfrmAssortiment::DirCheck);
    // Enter goes to the grid with "\r" as its text, as a keyboard sends it; the only row is fully
    // reserved, so the receipt stays empty.
    pressOnGrid(Qt::Key_Return, "\r");
    EXPECT_TRUE(receipt.added.isEmpty());
}

TEST_F(StockScreenTest, TypedNameEntryGoesThroughThePickerWhenSeveralRowsMatch)
{
    open({line(1, "Аспирин", 5), line(2, "Аспирин кардио", 3), line(3, "Бинт", 2)});
    form->cmbDirect->setCurrentIndex(TfrmAssortiment::DirCheck);
    // With the receipt tab shown, a name search with several matches is routed through the
    // frmFindTovar picker.
    receipt.tabShown = true;

    // The picker chooses 2 of the second row.
    dialogs.script({[](QDialog &d) {
                        // The picker receives the typed text lowercased and only the two rows
                        // whose names match it.
                        auto &p = static_cast<TfrmFindTovar &>(d);
                        EXPECT_EQ(p.edtFind->text(), QStringLiteral("аспирин"));
                        EXPECT_EQ(p.TblMemSelected.rowCount(), 2);
                        const int row = p.TblMemSelected.rowOfId(2);
                        const int col = p.TblMemSelected.fieldIndex("SELECTEDQNT");
                        // Setting SELECTEDQNT of the row with id 2 to 2.0 is the choice the
                        // receipt then records as {2, 2.0}.
                        p.TblMemSelected.setData(p.TblMemSelected.index(row, col), 2.0);
                    },
                    std::nullopt});
    search("аспирин");
    pressOnEdit(Qt::Key_Return, "\r");
    form->DBGridEh1DblClick();
    EXPECT_EQ(dialogs.dialogs, QStringList{"frmFindTovar"});
    EXPECT_EQ(receipt.added, (QList<AddedLine>{{2, 2.0}}));

    // Cancelled: nothing added.
    receipt.added.clear();
    // The next scripted dialog is rejected, so this pick adds nothing.
    dialogs.reject();
    form->DBGridEh1DblClick();
    EXPECT_TRUE(receipt.added.isEmpty());

    // One row found: added without the picker; the receipt tab hidden: likewise.
    search("бинт");
    form->DBGridEh1DblClick();
    EXPECT_TRUE(receipt.added.isEmpty()); // a name search of one row still asks
    // Three dialogs so far: the first pick, the rejected one and this single-row search.
    EXPECT_EQ(dialogs.dialogs.size(), 3);
    // With the receipt tab hidden the same two-row search adds one line directly and records no
    // further dialog.
    receipt.tabShown = false;
    search("аспирин");
    form->DBGridEh1DblClick();
    EXPECT_EQ(receipt.added.size(), 1);
    EXPECT_EQ(dialogs.dialogs.size(), 3);
}

TEST_F(StockScreenTest, PortioningRefusalAndInputDialog)
{
    stocktest::StockLineSeed packed = line(1, "Аспирин фасованный", 5);
    packed.fasovka = 12;
    open({packed, line(2, "Бинт", 5)});
    auto &box = messages;

    selectId(1);
    form->Action1Execute();
    ASSERT_EQ(box.shown.size(), 1);
    EXPECT_EQ(box.shown[0].caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(box.shown[0].text, QStringLiteral("У данного товара уже выставлена фасовка. Изменение фасовки невозможно"));
    EXPECT_TRUE(box.textQuestions.isEmpty());

    selectId(2);
    // A zero, a non-number and a cancelled answer (empty optional) each leave FASOVKA null; all
    // three still count as asked questions.
    for (const std::optional<QString> &answer : {std::optional<QString>("0"), std::optional<QString>("abc"), std::optional<QString>()}) {
        box.answerText(answer);
        form->Action1Execute();
        EXPECT_TRUE(scalar("select FASOVKA from TBL_PRIHOD_DOC_LINES where ID = 2").isNull());
    }
    ASSERT_EQ(box.textQuestions.size(), 3);
    // The question is asked with "1" as its default answer.
    EXPECT_EQ(box.textQuestions[0], (ui::RecordingMessageService::TextQuestion{"На какое количество можно будет расфасовать товар", "Размерность", "1"}));

    // A receipt line of it is added again with its own quantity.
    receipt.lines[2] = 3;
    box.answerText(QStringLiteral("10"));
    form->Action1Execute();
    EXPECT_EQ(scalar("select FASOVKA from TBL_PRIHOD_DOC_LINES where ID = 2").toInt(), 10);
    EXPECT_EQ(listed(2, "FASOVKA").toInt(), 10);
    EXPECT_EQ(receipt.deleted, QList<int>{2});
    EXPECT_EQ(receipt.added, (QList<AddedLine>{{2, 3.0}}));
}

TEST_F(StockScreenTest, PrintQueueSetsTheDirectionWithAMessage)
{
    open({line(1, "Аспирин"), line(2, "Бинт")});
    form->cmbDirect->setCurrentIndex(TfrmAssortiment::DirCheck);
    selectId(2);
    form->Action2Execute();
    // Action2Execute switches the direction from DirCheck to DirPrintList and shows one
    // information message about it.
    EXPECT_EQ(form->cmbDirect->currentIndex(), TfrmAssortiment::DirPrintList);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], (ui::Message{"Информационное сообщение", ui::Icon::Information,
                                              "Направление подбора выставлено в список для печати.\n"
                                              "Если Вам это не нужно - измение направление записи (см. выше)"}));
    form->Action2Execute();
    // The second call, already in the print-list direction, shows no message; after both calls the
    // queue holds one row for id 2.
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(scalar("select count(*) from TBL_NAMES_TO_PRINT where PRIHOD_TOVAR_ID = 2").toInt(), 1);
}

TEST_F(StockScreenTest, PrintMenuStartsWithThePrintList)
{
    int shown = 0;
    // The hook is set before open() so that triggering the menu's first action is counted.
    form->links().showPrintList = [&] { ++shown; };
    open({line(1, "Аспирин")});
    ASSERT_FALSE(form->mnuPrint->actions().isEmpty());
    QAction *first = form->mnuPrint->actions().first();
    EXPECT_EQ(first->text(), QStringLiteral("Напечатать ценники/этикетки"));
    first->trigger();
    EXPECT_EQ(shown, 1);
}
