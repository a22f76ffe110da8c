#include "tests/drivers/vendor/VendorFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

using namespace vendortest;
using automation::emulators::AtolDevice;
using automation::emulators::ShtrihDevice;

namespace {
struct DeviceWaitTest : VendorTest
{
    // What a timer and a key press see while the driver waits.
    struct Observed
    {
        bool timerRan = false;
        bool guardActive = false;
        bool secondTaskStarted = true;
        QString typedDuringWait;
    };

    Observed saleObserved(int type)
    {
        Observed seen;
        QLineEdit edit;
        QTimer::singleShot(0, [&] {
            seen.timerRan = true;
            seen.guardActive = LongTaskGuard::isRunning();
            const LongTaskGuard second; // what a hot key or timer would try
            seen.secondTaskStarted = second.acquired();
            seen.typedDuringWait = edit.text();
        });
        QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        EXPECT_EQ(Sale(type, discountedSale(22.50, 1)), 0);
        EXPECT_FALSE(LongTaskGuard::isRunning());
        QCoreApplication::processEvents();
        EXPECT_EQ(edit.text(), QStringLiteral("a")); // delivered only after the wait
        return seen;
    }
};
}

TEST_F(DeviceWaitTest, ShtrihWaitRunsTimersUnderTheGuardWithoutUserInput)
{
    shtrih.busyAfterPrint = 3;
    const Observed seen = saleObserved(1);
    EXPECT_TRUE(seen.timerRan);
    EXPECT_TRUE(seen.guardActive);
    EXPECT_FALSE(seen.secondTaskStarted);
    EXPECT_EQ(seen.typedDuringWait, QString());
}

TEST_F(DeviceWaitTest, AtolWaitRunsTimersUnderTheGuardWithoutUserInput)
{
    atol.busyAfterPrint = 3;
    const Observed seen = saleObserved(2);
    EXPECT_TRUE(seen.timerRan);
    EXPECT_TRUE(seen.guardActive);
    EXPECT_FALSE(seen.secondTaskStarted);
    EXPECT_EQ(seen.typedDuringWait, QString());
}

TEST_F(DeviceWaitTest, ShtrihStuckRegisterEndsTheWaitAtTheLimitAndTheSaleStands)
{
    auto driver = connectedDriver(1);
    shtrih.advancedMode = 2; // paper out, never cleared
    const Receipt r = discountedSale(22.50, 1);
    EXPECT_EQ(driver->PrintCheck({}, r.names, r.prices, r.quantities, r.departments, r.footer, r.sum, r.paid, 1), 0);
    EXPECT_GE(deviceTime.slept, DeviceWaitLimitMs);
    EXPECT_LT(deviceTime.slept, DeviceWaitLimitMs + 150 + 50);
    EXPECT_EQ(shtrih.netShiftSales(), 2250);
    EXPECT_EQ(shtrih.journal().calls().count(QStringLiteral("GetShortECRStatus")), DeviceWaitLimitMs / 150 + 1);
}

TEST_F(DeviceWaitTest, AtolStuckRegisterEndsTheWaitAtTheLimit)
{
    auto driver = connectedDriver(2);
    atol.advancedMode = 2;
    driver->XOtchet();
    EXPECT_GE(deviceTime.slept, DeviceWaitLimitMs);
    EXPECT_LT(deviceTime.slept, DeviceWaitLimitMs + 100);
}

TEST_F(DeviceWaitTest, ShtrihContinuesPrintAndAsksForTheSlip)
{
    auto driver = connectedDriver(1);
    shtrih.advancedMode = 3;
    driver->WaitKKM();
    EXPECT_EQ(shtrih.journal().calls().count(QStringLiteral("ContinuePrint")), 1);
    EXPECT_EQ(shtrih.advancedMode, 0);
    shtrih.forcedMode = 15;
    driver->WaitKKM();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], (ui::Message{QStringLiteral("Указание"), ui::Icon::None, QStringLiteral("Вставьте подкладной документ в кассу!"),
                                              ui::buttons::Ok, ui::Button::NoButton}));
    EXPECT_EQ(shtrih.journal().lastWrite(QStringLiteral("InfoType")).toInt(), 2);
    EXPECT_EQ(shtrih.journal().lastWrite(QStringLiteral("IsClearUnfiscalInfo")), QVariant(false));
    EXPECT_FALSE(shtrih.forcedMode.has_value());
}

// A server fault raised once the register has closed the receipt (in the wait
// or in the register-number read that follows) leaves the sale registered and
// reported as done, so it is never registered twice.
TEST_F(DeviceWaitTest, ServerFaultAfterTheCloseLeavesTheSaleDone)
{
    const struct
    {
        int type;
        const char *method;
        int nth;
    } faults[] = {
        {1, "GetShortECRStatus", 1}, // the wait after CloseCheck
        {1, "GetECRStatus", 2},      // GetKKMNumber (the first is the connect's)
        {2, "GetStatus", 1},         // the wait after CloseCheck
        {2, "GetRegister", 2},       // GetKKMNumber (the first is the connect's)
    };
    for (const auto &f : faults) {
        SCOPED_TRACE(QStringLiteral("%1 %2#%3").arg(f.type).arg(QLatin1String(f.method)).arg(f.nth).toStdString());
        automation::emulators::resetAll();
        automation::emulators::Device &device =
            f.type == 1 ? static_cast<automation::emulators::Device &>(shtrih) : static_cast<automation::emulators::Device &>(atol);
        device.injectFault({QLatin1String(f.method), f.nth, 0, true});
        int result = -1;
        EXPECT_NO_THROW(result = Sale(f.type, discountedSale(22.50, 1)));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(f.type == 1 ? shtrih.netShiftSales() : atol.shiftSales, 2250);
        EXPECT_TRUE(device.journal().calls().contains(QLatin1String(f.method))) << "the fault was not reached";
    }
}

TEST_F(DeviceWaitTest, ServerFaultInTheWaitAfterAReturnLeavesTheReturnDone)
{
    ASSERT_EQ(Sale(1, discountedSale(22.50, 1)), 0);
    shtrih.injectFault({QStringLiteral("GetShortECRStatus"), 1, 0, true}); // the wait after CloseCheck
    int result = -1;
    EXPECT_NO_THROW(result = Return(1, discountedSale(22.50, 1)));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(shtrih.netShiftSales(), 0);
}
