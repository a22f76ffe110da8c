/*
 * Google Test cases press the receipt screen's pay button and check what follows: the receipt's
 * state (1 open, 3 closed), its stored sums, pay type and register number, the stock balances, and
 * the test register's printed receipt. The test register's receipts arrive as shown messages
 * starting with "Чек:", which `printedReceipts` counts. Register settings, discounts, negative
 * balances and closing statements made to fail through a database generator steer each case. A
 * receipt printed but not closed stays recorded in `printedReceipt()` until a later pay closes it
 * without printing again.
 */
#include "tests/workplace/support/CloseFailures.h"
#include "tests/workplace/receipt/ReceiptFixture.h"
#include "drivers/UFilePrint.h"
#include "platform/grid/DataGrid.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

using namespace receipttest;

namespace {

// Compared verbatim against the shown message text, so they must match the screen's texts
// character for character.
const QString kNegative = QStringLiteral("У Вас присутствует отрицательное количество в чеке");
const QString kNoConnection = QStringLiteral("Не могу подключитья к ККМ");

class ReceiptPayment : public ReceiptScreen
{
protected:
    // Test register receipts shown so far.
    int printedReceipts()
    {
        int count = 0;
        // The bool adds 0 or 1 per message.
        for (const ui::Message &message : messages.shown)
            count += message.text.startsWith(QStringLiteral("Чек:"));
        return count;
    }
    bool shown(const QString &text, const QString &caption = QStringLiteral("Ошибка"))
    {
        for (const ui::Message &message : messages.shown)
            if (message.text == text && message.caption == caption)
                return true;
        return false;
    }
    // Closing statements fail this many more times.
    void failCloses(int times)
    {
        // The failing statements are installed before the failure count is set.
        db.execute(closefailures::installStatements());
        setFailures(times);
    }
    void setFailures(int times)
    {
        // `gen_id` with step 0 reads the generator. Adding `times − now` then sets it to `times`:
        // for example, with now 1 and times 2, it adds 1.
        const int now = db.scalar("select gen_id(TEST_CLOSE_FAILS, 0) from RDB$DATABASE").toInt();
        db.scalar(QStringLiteral("select gen_id(TEST_CLOSE_FAILS, %1) from RDB$DATABASE").arg(times - now));
    }
    // Opens a receipt with one line of 2 at 100, i.e. 200.
    int sellOne()
    {
        addStock({1001, "Анальгин", 100, 10});
        check->AddStockLine(1001, 2);
        return check->Tag;
    }
};

TEST_F(ReceiptPayment, PaidWithTheTestRegister)
{
    addDiscountRule(10);
    const int id = sellOne();
    check->findChild<QToolButton *>("btnDiscount1000")->click();
    check->edtNal->setText("500");
    // A 10% discount on 200 leaves 180, and 500 − 180 = 320 change.
    EXPECT_EQ(check->lblSdacha->text(), "320,00");
    check->btnPay->click();

    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
    EXPECT_DOUBLE_EQ(checkField("SUM_CHECK", id).toDouble(), 180);
    EXPECT_DOUBLE_EQ(checkField("SUM_DISCOUNT_CHECK", id).toDouble(), 20);
    EXPECT_DOUBLE_EQ(checkField("PROC_DISCOUNT_CHECK", id).toDouble(), 10);
    EXPECT_EQ(checkField("POSITIONS_IN_CHECK", id).toInt(), 1);
    EXPECT_EQ(checkField("TYPE_PAY", id).toInt(), 1);
    EXPECT_EQ(checkField("NUM_KKM", id).toString(), "54321");
    EXPECT_FALSE(checkField("DT_CHECK", id).isNull());
    // Paying writes off the sale: balance 10 − 2 = 8, and the reserve is released to 0.
    EXPECT_DOUBLE_EQ(balance(1001), 8);
    EXPECT_DOUBLE_EQ(reserved(1001), 0);
    ASSERT_EQ(printedReceipts(), 1);
    const QString receipt = messages.shown.last().text;
    EXPECT_TRUE(receipt.contains("Анальгин")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("Процент скидки -   10.00")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("Фармацевт _________ Иванова")) << receipt.toStdString();
    EXPECT_EQ(check->Tag, 0);
    EXPECT_EQ(check->SQLCheckLines.rowCount(), 0);
    EXPECT_EQ(check->lblSummCheck->text(), "0,00");
    EXPECT_TRUE(check->btnWithoutDiscount->isChecked());
    // The screen is reset after payment, and the discount buttons are gone.
    EXPECT_EQ(check->findChild<QToolButton *>("btnDiscount1000"), nullptr);
}

// A transaction that only commits retaining keeps its first snapshot, and no record
// version made since can be collected: the sold stock lines' versions would pile up.
TEST_F(ReceiptPayment, ClosedReceiptEndsTheScreensTransaction)
{
    const int id = sellOne();
    const QString oldestSnapshot = "select MON$OLDEST_SNAPSHOT from MON$DATABASE";
    const qint64 next = scalar("select MON$NEXT_TRANSACTION from MON$DATABASE").toLongLong();
    // Before paying, the oldest snapshot lies before the next transaction number, since the
    // screen's transaction is still open.
    ASSERT_LT(scalar(oldestSnapshot).toLongLong(), next);
    check->btnPay->click();
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
    // After paying, the oldest snapshot has passed that number, so the screen's transaction was
    // ended rather than retained.
    EXPECT_GT(scalar(oldestSnapshot).toLongLong(), next);
    check->AddStockLine(1001, 1); // the next receipt on a transaction started afresh
    const int second = check->Tag;
    EXPECT_NE(second, id);
    check->btnPay->click();
    EXPECT_EQ(checkField("STATE_CHECK", second).toInt(), 3);
}

TEST_F(ReceiptPayment, RegisterTypeWithoutDriverLeavesTheReceiptOpen)
{
    // Register type 9 has no driver. Paying fails with `kNoConnection`, and the receipt stays open
    // until the type is set to 0.
    settings.typeKKM = 9;
    const int id = sellOne();
    check->btnPay->click();
    EXPECT_TRUE(shown(kNoConnection));
    EXPECT_EQ(check->Tag, id);
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 1);
    settings.typeKKM = 0;
    check->btnPay->click();
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
}

TEST_F(ReceiptPayment, NegativeBalanceRefused)
{
    const int id = sellOne();
    db.execute("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = -1 where ID = 1001");
    // Without `FormShow` the balance would not be reread here.
    check->FormShow(); // the balance is read afresh
    check->btnPay->click();
    EXPECT_TRUE(shown(kNegative));
    EXPECT_EQ(messages.shown.last().icon, ui::Icon::Warning);
    EXPECT_EQ(printedReceipts(), 0);
    EXPECT_EQ(check->Tag, id);
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 1);
}

// Another workstation drives a line below zero after the last scan: the payment checks
// the balances as they stand then, not as the screen last read them.
TEST_F(ReceiptPayment, LineSoldBelowZeroElsewhereAfterTheLastScanIsRefused)
{
    addStock({1003, "Цитрамон", 100, 10});
    const int id = sellOne();
    check->AddStockLine(1003, 1);
    // No `FormShow` here, so the refusal comes from balances read at pay time.
    db.execute("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = -1 where ID = 1001");
    check->btnPay->click();
    EXPECT_TRUE(shown(kNegative));
    EXPECT_EQ(printedReceipts(), 0);
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 1);

    // A balance of exactly 0 is accepted.
    db.execute("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 0 where ID = 1001");
    check->btnPay->click();
    EXPECT_EQ(printedReceipts(), 1);
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
}

TEST_F(ReceiptPayment, PartsOfAPackAllowHalfAUnitBelowZero)
{
    addStock({1002, "Аспирин", 100, 10, 4});
    check->AddStockLine(1002, 1);
    const int id = check->Tag;
    // −0.1 is less than half of one unit, which is 0.125 with 4 units per pack, so payment goes
    // through.
    db.execute("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = -0.1 where ID = 1002");
    check->FormShow();
    check->btnPay->click();
    EXPECT_FALSE(shown(kNegative));
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
}

TEST_F(ReceiptPayment, RegisterOffClosesWithoutNumber)
{
    settings.useKKM = false;
    const int id = sellOne();
    // With the register off, payment type 2 closes the receipt with no printout and an empty
    // register number.
    check->btnType2->click();
    check->btnPay->click();
    EXPECT_EQ(printedReceipts(), 0);
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
    EXPECT_EQ(checkField("NUM_KKM", id).toString(), "");
    EXPECT_EQ(checkField("TYPE_PAY", id).toInt(), 2);
    EXPECT_DOUBLE_EQ(checkField("SUM_CHECK", id).toDouble(), 200);
}

TEST_F(ReceiptPayment, NothingToPayDoesNothing)
{
    // With no receipt open, pay shows no message at all.
    check->btnPay->click();
    EXPECT_TRUE(messages.shown.isEmpty());
    addStock({1001, "Анальгин", 100, 10});
    check->AddStockLine(1001, 1);
    const int id = check->Tag;
    // After the only line is deleted, pay neither prints nor closes.
    check->N1->trigger();
    check->btnPay->click();
    EXPECT_EQ(printedReceipts(), 0);
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 1);
}

TEST_F(ReceiptPayment, FilePrinterWritesTheReceipt)
{
    QTemporaryDir folder;
    TFilePrint::setOutputFolder(folder.path());
    settings.typeKKM = 6;
    const int id = sellOne();
    check->btnPay->click();
    // The output folder is reset so that later tests do not write into the temporary one.
    TFilePrint::setOutputFolder({});
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
    EXPECT_EQ(checkField("NUM_KKM", id).toString(), "54321");
    EXPECT_FALSE(QDir(folder.path()).entryList({"*.prn"}, QDir::Files).isEmpty());
}

TEST_F(ReceiptPayment, FailedCloseRetriedInAFreshTransaction)
{
    // One failed close is retried in a fresh transaction and succeeds, so nothing stays recorded
    // as printed.
    failCloses(1);
    const int id = sellOne();
    check->btnPay->click();
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
    EXPECT_EQ(checkField("NUM_KKM", id).toString(), "54321");
    EXPECT_EQ(printedReceipts(), 1);
    EXPECT_FALSE(check->printedReceipt().hasEntry());
    EXPECT_EQ(check->Tag, 0);
}

TEST_F(ReceiptPayment, PrintedReceiptIsOnlyClosedNextTime)
{
    // Two failures leave the receipt printed but open, with its register number kept for the next
    // close.
    failCloses(2);
    const int id = sellOne();
    check->btnPay->click();
    EXPECT_EQ(printedReceipts(), 1);
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 1);
    EXPECT_EQ(check->Tag, id);
    ASSERT_TRUE(check->printedReceipt().hasEntry());
    EXPECT_EQ(check->printedReceipt().entry()->numKKM, "54321");

    // Logout warns, and the cashier stays.
    messages.answer(ui::Button::No);
    EXPECT_FALSE(check->confirmLogout());
    EXPECT_EQ(messages.shown.last().caption, "Вопрос");

    // The second pay only closes the receipt using the kept number.
    check->btnPay->click();
    EXPECT_EQ(printedReceipts(), 1); // not printed again
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
    EXPECT_EQ(checkField("NUM_KKM", id).toString(), "54321");
    EXPECT_FALSE(check->printedReceipt().hasEntry());
    EXPECT_TRUE(check->confirmLogout());
}

TEST_F(ReceiptPayment, CloseThatChangesNoRowIsReported)
{
    settings.useKKM = false;
    const int id = sellOne();
    // With the receipt row gone, the close changes no row, and the screen reports it and keeps
    // `Tag`.
    db.execute(QStringLiteral("delete from TBL_CHECK where ID = %1").arg(id));
    check->btnPay->click();
    EXPECT_TRUE(shown(receipt::noRowChangedText(id)));
    EXPECT_EQ(check->Tag, id);
}

} // namespace
