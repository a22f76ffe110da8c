/*
 * Google Test cases drive the receipt screen `check` through adding stock lines, grid edits,
 * deletions and keys typed into the grid, then compare its rows, grid cells, receipt fields and
 * stock balances. Each test seeds stock with `addStock`. The first `AddStockLine` opens a receipt
 * whose id lands in `check->Tag`, and later calls add to it. Values are read back both from the
 * lines dataset `SQLCheckLines` and from the grid model, since some cells, such as `TextFasovka`,
 * exist only in the model. Several tests change rows behind the screen's back, through `db` or a
 * second attachment, to pin down which rows the screen reads afresh and when.
 */
#include "tests/workplace/receipt/ReceiptFixture.h"
#include "data/receipt/ReceiptLocks.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace receipttest;

namespace {

// Fixture helpers address a line by its row in `SQLCheckLines`, as returned by `find`. A row found
// before an edit is looked up again afterwards.
class ReceiptLines : public ReceiptScreen
{
protected:
    // Types a value into a line's cell as the grid's editor would hand it over.
    bool typeInto(int row, const QString &field, const QString &text)
    {
        // `setData` returns false when the screen rejects the typed text, which is how
        // `ZeroOrBelowKeepsTheOldQuantity` sees a refusal.
        auto *model = check->DBGridEh1->gridModel();
        return model->setData(model->index(row, check->DBGridEh1->columnOfField(field)), text, Qt::EditRole);
    }
    // Reads the stored value, unlike `cellText`, which reads what the grid model displays for the
    // column.
    QVariant lineValue(int row, const QString &field) { return check->SQLCheckLines.value(row, field); }
    QString cellText(int row, const QString &field)
    {
        auto *model = check->DBGridEh1->gridModel();
        return model->data(model->index(row, check->DBGridEh1->columnOfField(field))).toString();
    }
};

// Adding 1 and then 2 of one stock line gives one line of 3 and reserves 3. The balance drops from
// 10 to 7, and the sum is 3 × 100 = 300, shown with a comma as "300,00".
TEST_F(ReceiptLines, SameStockLineTwiceKeepsOneLineAndReserves)
{
    addStock({1001, "Анальгин", 100, 10});
    check->AddStockLine(1001, 1);
    const int id = check->Tag;
    ASSERT_GT(id, 0);
    check->AddStockLine(1001, 2);
    // The second add reuses the open receipt rather than starting a new one.
    EXPECT_EQ(check->Tag, id);
    EXPECT_EQ(lineCount(id), 1);
    EXPECT_DOUBLE_EQ(lineValue(0, "QNT_SALE").toDouble(), 3);
    EXPECT_DOUBLE_EQ(balance(1001), 7);
    EXPECT_DOUBLE_EQ(reserved(1001), 3);
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 1);
    EXPECT_EQ(checkField("POSITIONS_IN_CHECK", id).toInt(), 1);
    EXPECT_DOUBLE_EQ(checkField("SUM_CHECK", id).toDouble(), 300);
    EXPECT_EQ(check->lblSummCheck->text(), "300,00");
}

// With 3 in stock and 2 already on the line, typing 5 is cut to 2 + 1 free = 3, leaving a balance
// of 0.
TEST_F(ReceiptLines, IncreaseCappedAtFreeBalance)
{
    addStock({1001, "Анальгин", 100, 3});
    check->AddStockLine(1001, 2);
    EXPECT_TRUE(typeInto(0, "QNT_SALE", "5"));
    EXPECT_DOUBLE_EQ(lineValue(0, "QNT_SALE").toDouble(), 3);
    EXPECT_DOUBLE_EQ(balance(1001), 0);
    check->AddStockLine(1001, 1); // nothing free: stays at 3
    EXPECT_DOUBLE_EQ(lineValue(0, "QNT_SALE").toDouble(), 3);
}

// For 1001 only whole packs are kept. For 1002 the quantity is kept in tenths of a pack, with the
// count of parts in `QNT_FASOVKA`.
TEST_F(ReceiptLines, QuantityRuleInPacksAndUnits)
{
    addStock({1001, "Анальгин", 100, 10, 1});
    addStock({1002, "Аспирин", 100, 10, 10});
    check->AddStockLine(1001, 1);
    check->AddStockLine(1002, 1);
    const int whole = check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1001);
    // The comma is read as the decimal separator. 2,5 of a whole-pack item becomes 2.
    EXPECT_TRUE(typeInto(whole, "QNT_SALE", "2,5"));
    EXPECT_DOUBLE_EQ(lineValue(check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1001), "QNT_SALE").toDouble(), 2);

    // 0.25 is cut to 0.2, i.e. 2 parts of 10, shown as "2/10 " with a trailing space, at 0.2 × 100
    // = 20.
    EXPECT_TRUE(typeInto(check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1002), "QNT_SALE", "0.25"));
    int parts = check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1002);
    EXPECT_DOUBLE_EQ(lineValue(parts, "QNT_SALE").toDouble(), 0.2);
    EXPECT_EQ(lineValue(parts, "QNT_FASOVKA").toInt(), 2);
    EXPECT_EQ(cellText(parts, "TextFasovka"), "2/10 ");
    EXPECT_DOUBLE_EQ(lineValue(parts, "SUM_LINE").toDouble(), 20);

    EXPECT_TRUE(typeInto(parts, "QNT_SALE", "1.5"));
    parts = check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1002);
    // 1.5 packs show as whole packs, a space, then parts: "1 5/10 ", for a sum of 150.
    EXPECT_EQ(cellText(parts, "TextFasovka"), "1 5/10 ");
    EXPECT_DOUBLE_EQ(lineValue(parts, "SUM_LINE").toDouble(), 150);

    // Back to whole packs: the units follow, so the sum is two packs.
    EXPECT_TRUE(typeInto(parts, "QNT_SALE", "2"));
    parts = check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1002);
    EXPECT_EQ(lineValue(parts, "QNT_FASOVKA").toInt(), 20);
    EXPECT_DOUBLE_EQ(lineValue(parts, "SUM_LINE").toDouble(), 200);
    EXPECT_EQ(cellText(parts, "TextFasovka"), "2 ");
    // Totals are in kopecks: 200 for 1001 plus 200 for 1002 gives 400.00, i.e. 40000.
    EXPECT_EQ(check->totals().beforeDiscount, 40000);
}

TEST_F(ReceiptLines, ZeroOrBelowKeepsTheOldQuantity)
{
    addStock({1001, "Анальгин", 100, 10});
    check->AddStockLine(1001, 2);
    // Each input is refused and the old 2 stays. "0,4" of a whole-pack item would round down to 0,
    // and "абв" is not a number.
    for (const char *typed : {"0", "-1", "0,4", "абв"}) {
        EXPECT_FALSE(typeInto(0, "QNT_SALE", typed)) << typed;
        EXPECT_DOUBLE_EQ(lineValue(0, "QNT_SALE").toDouble(), 2) << typed;
    }
    EXPECT_DOUBLE_EQ(reserved(1001), 2);
}

// Deleting one line returns its reserve to the stock. Clearing the receipt empties it and resets
// `Tag`, but keeps the receipt row in state 1.
TEST_F(ReceiptLines, DeletingLinesReturnsTheBalance)
{
    addStock({1001, "Анальгин", 100, 10});
    addStock({1002, "Аспирин", 50, 10});
    check->AddStockLine(1001, 2);
    check->AddStockLine(1002, 1);
    const int first = check->Tag;
    // `setCurrentRow` takes a view row, so the dataset row of 1002 is mapped through
    // `rowOfSourceRow` first.
    check->DBGridEh1->setCurrentRow(check->DBGridEh1->gridModel()->rowOfSourceRow(check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1002)));
    check->N1->trigger();
    EXPECT_EQ(lineCount(first), 1);
    EXPECT_DOUBLE_EQ(balance(1002), 10);
    EXPECT_DOUBLE_EQ(reserved(1002), 0);

    check->btnDelLinesCheck->click();
    EXPECT_EQ(check->Tag, 0);
    EXPECT_EQ(lineCount(first), 0);
    EXPECT_DOUBLE_EQ(balance(1001), 10);
    EXPECT_EQ(checkField("STATE_CHECK", first).toInt(), 1);
    check->AddStockLine(1001, 1);
    // The next add opens a new receipt with a larger id instead of reusing the emptied one.
    EXPECT_GT(check->Tag, first);
}

// A digit typed into the grid opens `FloatingEdit`. Return passes its whole text to the stock
// search recorded in `searches`, then destroys the edit.
TEST_F(ReceiptLines, TypedBarcodeGoesToTheStockSearch)
{
    addStock({1001, "Анальгин", 100, 10, 1, "4600000000015"});
    check->show();
    auto *view = check->DBGridEh1->view();
    view->setFocus();
    QTest::keyClicks(view, "4");
    ASSERT_NE(check->FloatingEdit, nullptr);
    QTest::keyClicks(check->FloatingEdit, "600000000015");
    QTest::keyClick(check->FloatingEdit, Qt::Key_Return);
    EXPECT_EQ(searches, QStringList{"4600000000015"});
    EXPECT_EQ(check->FloatingEdit, nullptr);
    ASSERT_GT(check->Tag, 0);
    EXPECT_EQ(lineCount(check->Tag), 1);
}

// "777" matches the client card given to `addClient`, so no stock search runs. The client's name
// and `CLIENT_ID` are set on the open receipt.
TEST_F(ReceiptLines, TypedCardNumberSetsTheClient)
{
    addStock({1001, "Анальгин", 100, 10});
    const int client = addClient("Петров", "777", 0);
    check->AddStockLine(1001, 1);
    check->show();
    auto *view = check->DBGridEh1->view();
    view->setFocus();
    QTest::keyClicks(view, "7");
    ASSERT_NE(check->FloatingEdit, nullptr);
    QTest::keyClicks(check->FloatingEdit, "77");
    QTest::keyClick(check->FloatingEdit, Qt::Key_Return);
    EXPECT_TRUE(searches.isEmpty());
    EXPECT_EQ(check->edtClientName->text(), "Петров");
    EXPECT_EQ(checkField("CLIENT_ID", check->Tag).toInt(), client);
}

// Escape drops the editor's 5, so neither the quantity nor the reserve moves from 2.
TEST_F(ReceiptLines, EscapeWhileEditingKeepsTheQuantity)
{
    addStock({1001, "Анальгин", 100, 10});
    check->AddStockLine(1001, 2);
    check->show();
    auto *view = check->DBGridEh1->view();
    view->setFocus();
    view->setCurrentIndex(check->DBGridEh1->gridModel()->index(0, check->DBGridEh1->columnOfField("QNT_SALE")));
    QTest::keyClicks(view, "5");
    QWidget *editor = view->indexWidget(view->currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(lineValue(0, "QNT_SALE").toDouble(), 2);
    EXPECT_DOUBLE_EQ(reserved(1001), 2);
}

// A line added is shown as the database made it (priced, reserved, named) without
// the receipt's lines read again; of the others the current line is read afresh, for
// the quantity rule, and the rest when the lines are next read.
TEST_F(ReceiptLines, AddedLineShownAsWrittenWithoutReadingTheOthers)
{
    addStock({1001, "Анальгин", 100, 10});
    addStock({1002, "Аспирин", 50.5, 10, 4});
    addStock({1003, "Бинт", 20, 10});
    check->AddStockLine(1001, 1);
    check->AddStockLine(1003, 1);
    // The current line stays 1001's even though 1003 was added after it.
    ASSERT_EQ(check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1001), check->DBGridEh1->currentSourceRow());
    // Both balances are set to 4 behind the screen, to see which rows the next add reads afresh.
    db.execute({QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 4 where ID in (1001, 1003)")});

    check->AddStockLine(1002, 1.5);
    ASSERT_EQ(check->SQLCheckLines.rowCount(), 3);
    ASSERT_EQ(check->DBGridEh1->gridModel()->rowCount(), 3);
    const int added = check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1002);
    ASSERT_GE(added, 0);
    EXPECT_EQ(cellText(added, "TRADE_NAME"), "Аспирин");
    EXPECT_EQ(lineValue(added, "ID").toInt(), scalar("select ID from TBL_CHECK_LINES where PRIHOD_DOC_TOVAR = 1002").toInt());
    EXPECT_DOUBLE_EQ(lineValue(added, "QNT_SALE").toDouble(), 1.5);
    // 1.5 of a 4-unit pack is 6 units, shown as "1 2/4 ". The sum is 50.5 × 1.5 = 75.75, and the
    // balance is 10 − 1.5 = 8.5.
    EXPECT_EQ(lineValue(added, "QNT_FASOVKA").toInt(), 4); // filled by the database
    EXPECT_EQ(cellText(added, "TextFasovka"), "1 2/4 ");
    EXPECT_DOUBLE_EQ(lineValue(added, "PRICE_WITH_DISCOUNT").toDouble(), 50.5);
    EXPECT_DOUBLE_EQ(lineValue(added, "SUM_LINE").toDouble(), 75.75);
    EXPECT_DOUBLE_EQ(lineValue(added, "QNT_BALANCE").toDouble(), 8.5);
    EXPECT_DOUBLE_EQ(lineValue(added, "QNT_RESERVED").toDouble(), 1.5);
    // 100 + 20 + 75.75 = 195.75, i.e. 19575 kopecks.
    EXPECT_EQ(check->totals().beforeDiscount, 19575);
    EXPECT_EQ(check->lblSummCheck->text(), "195,75");
    EXPECT_EQ(check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1001), check->DBGridEh1->currentSourceRow());
    // The current line (1001) was read afresh and shows the 4 set behind the screen. 1003 still
    // shows 10 − 1 = 9.
    EXPECT_DOUBLE_EQ(lineValue(check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1001), "QNT_BALANCE").toDouble(), 4);
    EXPECT_DOUBLE_EQ(lineValue(check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1003), "QNT_BALANCE").toDouble(), 9);

    // `FormShow` reads all lines again, so 1003 now shows 4 too, and the totals are unchanged.
    check->FormShow();
    EXPECT_DOUBLE_EQ(lineValue(check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1003), "QNT_BALANCE").toDouble(), 4);
    EXPECT_EQ(check->totals().beforeDiscount, 19575);
}

// A line the receipt holds in the database but the screen did not show yet (written
// through the screen's transaction by a neighbour) takes the quantity added, as the
// add statement matches it, and is shown once.
TEST_F(ReceiptLines, LineInTheDatabaseNotOnTheScreenIsShownOnce)
{
    addStock({1001, "Анальгин", 100, 10});
    addStock({1002, "Аспирин", 50, 10});
    check->AddStockLine(1001, 1);
    fb::Statement line(db.attachment(), check->TrCheck,
                       QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, "
                                      "DISCOUNT_PROC) values (%1, 1002, 50, 1, 0)")
                           .arg(check->Tag));
    line.execute();
    // `commitRetaining` keeps `TrCheck` open, so the screen's transaction sees the inserted line
    // on the next add.
    check->TrCheck.commitRetaining();
    check->AddStockLine(1002, 1);
    ASSERT_EQ(check->SQLCheckLines.rowCount(), 2);
    EXPECT_DOUBLE_EQ(lineValue(check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1002), "QNT_SALE").toDouble(), 1);
    EXPECT_EQ(lineCount(check->Tag), 2);
    // 100 for 1001 plus 50 for one of 1002 gives 150.00, i.e. 15000 kopecks.
    EXPECT_EQ(check->totals().beforeDiscount, 15000);
    EXPECT_DOUBLE_EQ(checkField("SUM_CHECK", check->Tag).toDouble(), 150);
}

// Nothing free to add: the line is not added and the screen shows none.
TEST_F(ReceiptLines, NothingFreeAddsNoLine)
{
    addStock({1001, "Анальгин", 100, 10});
    addStock({1002, "Аспирин", 50, 10});
    check->AddStockLine(1001, 1);
    // 1002's balance is set to 0 behind the screen, so the add finds nothing free.
    db.execute({QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 0 where ID = 1002")});
    check->AddStockLine(1002, 1);
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().text, receipt::noFreeBalanceText());
    EXPECT_EQ(check->SQLCheckLines.rowCount(), 1);
    EXPECT_EQ(check->DBGridEh1->gridModel()->rowCount(), 1);
    EXPECT_EQ(lineCount(check->Tag), 1);
    EXPECT_DOUBLE_EQ(reserved(1002), 0);
    // Totals stay at the single 1001 line: 100.00, i.e. 10000 kopecks.
    EXPECT_EQ(check->totals().beforeDiscount, 10000);
    EXPECT_DOUBLE_EQ(checkField("SUM_CHECK", check->Tag).toDouble(), 100);
}

} // namespace

// The price of a new line is the stock line's retail price when the line is written,
// also when another workstation changed it after this screen opened the receipt; a
// line already in the receipt keeps the price it was sold at.
TEST_F(ReceiptLines, NewLineTakesThePriceTheStockLineHasWhenScanned)
{
    addStock({1001, "Анальгин", 100, 10});
    addStock({1002, "Аспирин", 50, 10});
    check->AddStockLine(1001, 1);
    const struct
    {
        const char *price;
        double expected;
        Kopecks total;
    } cases[] = {{"12.35", 12.35, 11235}, {"0.01", 0.01, 10001}, {"99999.99", 99999.99, 10009999}};
    // A separate attachment commits the price change, as another workstation would, before each
    // scan.
    fb::Attachment other(dbtest::client());
    other.connect(db.options());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.price);
        {
            fb::Transaction changing(other);
            fb::Statement change(other, changing,
                                 QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = %1 where ID in (1001, 1002)").arg(QLatin1String(c.price)));
            change.execute();
            changing.commit();
        }
        check->AddStockLine(1002, 1);
        const int row = check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1002);
        ASSERT_GE(row, 0);
        EXPECT_DOUBLE_EQ(lineValue(row, "PRICE_SALE").toDouble(), c.expected);
        EXPECT_DOUBLE_EQ(lineValue(row, "PRICE_WITH_DISCOUNT").toDouble(), c.expected);
        // Both stock lines' prices changed, so only the new line's sale price equals the current
        // retail price.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from TBL_CHECK_LINES L join TBL_PRIHOD_DOC_LINES P "
                                        "on P.ID = L.PRIHOD_DOC_TOVAR where L.CHECK_ID = %1 and L.PRICE_SALE = P.PRICE_ROZN")
                             .arg(check->Tag))
                      .toInt(),
                  1);
        EXPECT_DOUBLE_EQ(lineValue(check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1001), "PRICE_SALE").toDouble(), 100);
        EXPECT_EQ(check->totals().beforeDiscount, c.total);
        EXPECT_DOUBLE_EQ(checkField("SUM_CHECK", check->Tag).toDouble(), double(c.total) / 100);
        // Removing the 1002 line makes the next case add it anew at the next price.
        check->deleteReceiptLine(1002);
    }
}

// The statement that adds a line is kept prepared: after the connection is lost and
// opened again it prepares anew, and each run reads what another attachment
// committed before it (the stock line's price, the current line's balance).
TEST_F(ReceiptLines, KeptAddStatementWorksAfterReconnectAndSeesAnotherAttachment)
{
    addStock({1001, "Анальгин", 100, 10});
    addStock({1002, "Аспирин", 50, 10});
    check->AddStockLine(1001, 1);
    // Paying closes the first receipt, so the add after reconnecting opens a new one.
    check->btnPay->click();
    ASSERT_EQ(check->Tag, 0);

    // The options are saved before disconnecting so that the same database is reopened.
    const fb::ConnectOptions options = db.options();
    db.attachment().disconnect();
    db.attachment().connect(options);
    fb::Attachment other(dbtest::client());
    other.connect(options);
    // Each change runs in its own transaction, committed before the screen's next call.
    const auto change = [&other](const QString &sql) {
        fb::Transaction changing(other);
        fb::Statement statement(other, changing, sql);
        statement.execute();
        changing.commit();
    };
    change(QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = 70 where ID = 1002"));
    check->FormShow();
    check->AddStockLine(1002, 1);
    ASSERT_GT(check->Tag, 0);
    ASSERT_EQ(check->SQLCheckLines.rowCount(), 1);
    EXPECT_DOUBLE_EQ(lineValue(0, "PRICE_SALE").toDouble(), 70);
    // 10 − 1 reserved on this receipt gives 9.
    EXPECT_DOUBLE_EQ(lineValue(0, "QNT_BALANCE").toDouble(), 9);

    change(QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 3 where ID = 1002"));
    check->AddStockLine(1001, 1); // the line of 1002 stays the current one
    const int current = check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1002);
    const int added = check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1001);
    ASSERT_GE(current, 0);
    ASSERT_GE(added, 0);
    EXPECT_DOUBLE_EQ(lineValue(current, "QNT_BALANCE").toDouble(), 3);
    EXPECT_DOUBLE_EQ(lineValue(added, "PRICE_SALE").toDouble(), 100);
    // 1001 had 10, sold 1 on the paid receipt and reserves 1 now: 8.
    EXPECT_DOUBLE_EQ(lineValue(added, "QNT_BALANCE").toDouble(), 8);
    EXPECT_EQ(lineCount(check->Tag), 2);
}
