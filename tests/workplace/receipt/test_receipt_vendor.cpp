/*
 * Runs a sale through the receipt screen with the emulated register selected. The tests check the
 * closed receipt row and what the emulator recorded.
 */
#include "tests/workplace/receipt/ReceiptFixture.h"
#include "drivers/UDeviceWait.h"
#include "platform/automation/emulators/Emulators.h"

#include <QLineEdit>
#include <QToolButton>

using namespace receipttest;

namespace {

// The same sale through the emulated Shtrih-M register (type 1).
class ReceiptVendor : public ReceiptScreen
{
protected:
    void SetUp() override
    {
        // Emulator state is reset before the base SetUp so that no earlier test's sales or journal
        // carry over.
        automation::emulators::resetAll();
        ReceiptScreen::SetUp();
        settings.typeKKM = 1;
    }
    ScopedDeviceTimeFake deviceTime;
};

TEST_F(ReceiptVendor, ClosedWithTheRegisterNumber)
{
    addStock({1001, "Анальгин", 100, 10});
    check->AddStockLine(1001, 2);
    const int id = check->Tag;
    check->btnPay->click();
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
    EXPECT_EQ(checkField("NUM_KKM", id).toString(), "0012345678");
    // Two units at 100 make 200, which the emulator reports as 20000.
    EXPECT_EQ(automation::emulators::shtrihDevice().netShiftSales(), 20000);
    EXPECT_EQ(check->Tag, 0);
}

// The cash typed counts only for cash; every other type pays the sum.
TEST_F(ReceiptVendor, AmountPaidFollowsThePaymentType)
{
    auto &journal = automation::emulators::shtrihDevice().journal();
    addStock({1001, "Анальгин", 100, 10});
    check->AddStockLine(1001, 2);
    check->edtNal->setText("1000");
    check->btnType2->click();
    // Clearing the journal just before each payment makes lastWrite see only that payment's
    // writes.
    journal.clear();
    check->btnPay->click();
    EXPECT_DOUBLE_EQ(journal.lastWrite("Summ2").toDouble(), 200);

    check->AddStockLine(1001, 2);
    check->btnType1->click();
    check->edtNal->setText("1000");
    journal.clear();
    check->btnPay->click();
    EXPECT_DOUBLE_EQ(journal.lastWrite("Summ1").toDouble(), 1000);
}

} // namespace
