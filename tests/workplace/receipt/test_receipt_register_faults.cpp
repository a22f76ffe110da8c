// The receipt screen's pay click against the emulated Shtrih-M register when the
// device fails or its server raises errors.
#include "tests/workplace/receipt/ReceiptFixture.h"
#include "tests/workplace/support/CloseFailures.h"
#include "drivers/UDeviceWait.h"
#include "platform/automation/emulators/Emulators.h"
#include "platform/grid/DataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace receipttest;
using automation::emulators::Fault;
using automation::emulators::ShtrihDevice;

namespace {

class ReceiptRegisterFaults : public ReceiptScreen
{
protected:
    void SetUp() override
    {
        automation::emulators::resetAll();
        ReceiptScreen::SetUp();
        settings.typeKKM = 1;
        addStock({1001, "Анальгин", 100, 1000});
    }
    int openReceipt()
    {
        check->AddStockLine(1001, 2);
        return check->Tag;
    }
    int state(int id) { return checkField("STATE_CHECK", id).toInt(); }
    bool errorShown(const QString &part)
    {
        for (const ui::Message &message : messages.shown)
            if (message.caption == "Ошибка" && message.text.contains(part))
                return true;
        return false;
    }

    ScopedDeviceTimeFake deviceTime;
    ShtrihDevice &device = automation::emulators::shtrihDevice();
};

// Every call of a sale in turn raises a server error: the program goes on, and
// the receipt is closed exactly when the register registered the sale.
TEST_F(ReceiptRegisterFaults, ServerErrorAtEveryDriverStep)
{
    openReceipt();
    device.journal().clear();
    check->btnPay->click();
    const QStringList calls = device.journal().calls();
    ASSERT_GT(calls.size(), 5);
    QHash<QString, int> seen;
    for (const QString &method : calls) {
        const int nth = ++seen[method];
        SCOPED_TRACE(QStringLiteral("%1#%2").arg(method).arg(nth).toStdString());
        automation::emulators::resetAll();
        const int id = openReceipt();
        device.injectFault({method, nth, 0, true});
        check->btnPay->click();
        const bool registered = device.netShiftSales() > 0;
        EXPECT_EQ(state(id), registered ? 3 : 1);
        EXPECT_EQ(check->Tag, registered ? 0 : id);
        if (!registered) {
            EXPECT_FALSE(check->receiptFrozen());
            // paid later, with the device well again
            check->btnPay->click();
            EXPECT_EQ(state(id), 3);
            EXPECT_EQ(device.netShiftSales(), 20000);
        }
    }
}

TEST_F(ReceiptRegisterFaults, FailedPrintShowsTheRegistersCodeAndKeepsTheReceipt)
{
    const int id = openReceipt();
    device.injectFault({QStringLiteral("Sale"), 1, ShtrihDevice::NoPaper});
    check->btnPay->click();
    EXPECT_TRUE(errorShown(QString::number(ShtrihDevice::NoPaper))) << messages.texts().join("|").toStdString();
    EXPECT_EQ(state(id), 1);
    EXPECT_EQ(check->Tag, id);
    EXPECT_FALSE(check->receiptFrozen());
    check->btnPay->click();
    EXPECT_EQ(state(id), 3);
}

// A failing read of the register's number (a status call answering an error or
// raising, the serial number's read raising) never closes a printed receipt without
// its number: the sale stops before the print, and the next payment closes it with it.
TEST_F(ReceiptRegisterFaults, FailingNumberReadNeverClosesAPrintedReceiptWithoutIt)
{
    openReceipt();
    device.journal().clear();
    check->btnPay->click();
    const int statusCalls = int(device.journal().calls().count(QStringLiteral("GetECRStatus")));
    ASSERT_GT(statusCalls, 0);
    QList<Fault> faults;
    for (int nth = 1; nth <= statusCalls; ++nth)
        faults << Fault{QStringLiteral("GetECRStatus"), nth, ShtrihDevice::BadMode} << Fault{QStringLiteral("GetECRStatus"), nth, 0, true};
    faults << Fault{QStringLiteral("SerialNumber"), 1, 0, true, true};
    for (const Fault &fault : faults) {
        SCOPED_TRACE(QStringLiteral("%1#%2 %3").arg(fault.method).arg(fault.nth).arg(fault.raise).toStdString());
        automation::emulators::resetAll();
        const int id = openReceipt();
        device.injectFault(fault);
        check->btnPay->click();
        if (state(id) != 3) {
            EXPECT_EQ(device.netShiftSales(), 0);
            EXPECT_EQ(state(id), 1);
            EXPECT_TRUE(errorShown(QStringLiteral("Чек не напечатан")) || errorShown(QStringLiteral("ККМ"))) << messages.texts().join("|").toStdString();
            messages.shown.clear();
            check->btnPay->click();
        }
        EXPECT_EQ(state(id), 3);
        EXPECT_EQ(checkField("NUM_KKM", id).toString(), device.serialNumber);
        EXPECT_EQ(device.netShiftSales(), 20000);
    }
}

// A receipt printed and not closed takes no change until it is closed.
TEST_F(ReceiptRegisterFaults, PrintedReceiptIsFrozenUntilClosed)
{
    addStock({1002, "Аспирин", 50, 10});
    addDiscountRule(10);
    check->BuildDiscountButtons();
    const int id = openReceipt();
    // The close fails, also when tried afresh (a receipt whose row is gone is not printed).
    db.execute(closefailures::installStatements());
    db.scalar(closefailures::addFailures(2));
    check->btnPay->click();
    ASSERT_TRUE(check->receiptFrozen());
    ASSERT_TRUE(check->hasPrintedUnclosedReceipt());
    const int refusalsBefore = int(messages.shown.size());

    check->AddStockLine(1002, 1); // a new line
    check->AddStockLine(1001, 1); // more of a line
    if (QToolButton *discount = check->findChild<QToolButton *>("btnDiscount1000"))
        discount->click();         // a discount
    check->sSpeedButton2->click(); // the client
    check->btnType2->click();      // the payment type
    check->N1->trigger();          // a deletion
    EXPECT_EQ(int(messages.shown.size()) - refusalsBefore, 6);
    EXPECT_TRUE(errorShown(QStringLiteral("напечатан на ККМ")));
    EXPECT_EQ(lineCount(id), 1);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select QNT_SALE from TBL_CHECK_LINES where CHECK_ID = %1").arg(id)).toDouble(), 2);
    EXPECT_EQ(check->payTypeId(), 1);

    check->btnPay->click(); // only closes it
    EXPECT_EQ(state(id), 3);
    EXPECT_DOUBLE_EQ(checkField("SUM_CHECK", id).toDouble(), 200);
    EXPECT_EQ(checkField("TYPE_PAY", id).toInt(), 1);
    EXPECT_EQ(device.netShiftSales(), 20000); // printed once
    EXPECT_FALSE(check->receiptFrozen());
}

// 0.29 x 0.5 is 0,15 on the screen, in the totals, on the register and in the row.
TEST_F(ReceiptRegisterFaults, LineAmountsAgreeEverywhere)
{
    addStock({1003, "Бинт", 0.29, 10});
    check->AddStockLine(1003, 1);
    const int id = check->Tag;
    const int row = check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1003);
    check->SQLCheckLines.updateRow(row, {{QStringLiteral("QNT_SALE"), qtyParam(5000)}});
    check->FormShow();
    const int line = check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1003);
    EXPECT_EQ(kopecksOf(check->SQLCheckLines.value(line, "SUM_LINE")), 15);
    EXPECT_EQ(kopecksOf(check->SQLCheckLines.value(line, "SUM_WITH_DISCOUNT")), 15);
    EXPECT_EQ(check->lblSummCheck->text(), "0,15");
    device.journal().clear();
    check->btnPay->click();
    EXPECT_DOUBLE_EQ(device.journal().lastWrite("Price").toDouble(), 0.15);
    EXPECT_DOUBLE_EQ(device.journal().lastWrite("Summ1").toDouble(), 0.15);
    EXPECT_EQ(device.netShiftSales(), 15);
    EXPECT_DOUBLE_EQ(checkField("SUM_CHECK", id).toDouble(), 0.15);
}

TEST_F(ReceiptRegisterFaults, CashAndChangeEmptyAfterASale)
{
    openReceipt();
    check->edtNal->setText("500");
    EXPECT_EQ(check->lblSdacha->text(), "300,00");
    check->btnPay->click();
    EXPECT_EQ(check->Tag, 0);
    EXPECT_TRUE(check->edtNal->text().isEmpty());
    EXPECT_TRUE(check->lblSdacha->text().isEmpty());
}

} // namespace
