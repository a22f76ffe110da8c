// An error raised by the automation server at any member access of any driver
// operation never leaves the driver: it becomes the failure result of the step
// under way, and the register is left as its own state says.
#include "tests/drivers/vendor/VendorFixture.h"
#include "drivers/UVendorDriver.h"

#include <functional>

using namespace vendortest;
using automation::emulators::AtolDevice;
using automation::emulators::Device;
using automation::emulators::ShtrihDevice;

namespace {

struct ServerErrorTest : VendorTest
{
    Device &deviceOf(int type)
    {
        if (type == 1 || type == 8)
            return shtrih;
        if (type == 2 || type == 7)
            return atol;
        return s500;
    }

    // Runs `steps` once without a fault, then once for every member access it
    // made, with the server raising at that access; `check` sees each outcome.
    void atEveryAccess(int type, const std::function<void()> &prepare, const std::function<int()> &steps,
                       const std::function<void(int access, int result)> &check)
    {
        Device &device = deviceOf(type);
        resetDevices();
        prepare();
        device.journal().clear();
        steps();
        const qsizetype accesses = device.journal().entries().size();
        ASSERT_GT(accesses, 0);
        for (int n = 1; n <= accesses; ++n) {
            resetDevices();
            prepare();
            device.injectFault({QString(), n, 0, true, true});
            SCOPED_TRACE(QStringLiteral("type %1, access %2 of %3").arg(type).arg(n).arg(accesses).toStdString());
            int result = 0;
            EXPECT_NO_THROW(result = steps());
            check(n, result);
        }
    }

    // Net sales of the shift in kopecks.
    qint64 registered(int type) { return type == 1 ? shtrih.netShiftSales() : atol.shiftSales - atol.shiftReturns; }
    bool receiptOpen(int type) { return type == 1 ? shtrih.receipt != ShtrihDevice::NoReceipt : atol.receipt != AtolDevice::NoReceipt; }
};

}

TEST_F(ServerErrorTest, FiscalSaleEndsRegisteredAndDoneOrFailedAndNothingRegistered)
{
    for (int type : {1, 2}) {
        int failures = 0;
        atEveryAccess(
            type, [] {}, [&] { return Sale(type, discountedSale(25, 1)); },
            [&](int, int result) {
                EXPECT_FALSE(receiptOpen(type)); // nothing is left open in the register
                if (result == 0) {
                    EXPECT_EQ(registered(type), 2250);
                    return;
                }
                ++failures;
                EXPECT_EQ(registered(type), 0);
                if (result != -100) { // connected: the screen shows the driver's code and text
                    EXPECT_EQ(lastError.code, result);
                    EXPECT_FALSE(lastError.text.isEmpty());
                }
            });
        EXPECT_GT(failures, 10) << type;
    }
}

TEST_F(ServerErrorTest, ServerErrorIsTheFailureResultWithTheServersText)
{
    const struct
    {
        int type;
        const char *method;
    } steps[] = {{1, "OpenCheck"},    {1, "Sale"},     {1, "CloseCheck"},  {1, "CancelCheck"}, {2, "SetMode"},
                 {2, "Registration"}, {2, "Delivery"}, {2, "CancelCheck"}, {7, "PrintString"}, {8, "PrintString"}};
    for (const auto &s : steps) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(s.type).arg(QLatin1String(s.method)).toStdString());
        resetDevices();
        // CancelCheck: the caller's own, before the receipt; SetMode: the sale's, after the connect's two
        const int nth = QLatin1String(s.method) == QLatin1String("SetMode") ? 3 : 1;
        deviceOf(s.type).injectFault({QString::fromLatin1(s.method), nth, 0, true});
        EXPECT_EQ(Sale(s.type, discountedSale(25, 1)), ServerErrorResult);
        EXPECT_EQ(lastError.code, ServerErrorResult);
        EXPECT_EQ(lastError.text, QStringLiteral("Сбой сервера в ") + QLatin1String(s.method));
        if (s.type <= 2) {
            EXPECT_FALSE(receiptOpen(s.type));
        }
    }
}

TEST_F(ServerErrorTest, FiscalReturnEndsDoneOrUnchanged)
{
    Receipt back = discountedSale(0, 1);
    back.sum = 22.50;
    for (int type : {1, 2}) {
        atEveryAccess(
            type, [&] { ASSERT_EQ(Sale(type, discountedSale(22.50, 1)), 0); }, [&] { return Return(type, back); },
            [&](int, int result) {
                EXPECT_FALSE(receiptOpen(type));
                EXPECT_EQ(registered(type), result == 0 ? 0 : 2250);
                if (result != 0 && result != -100) {
                    EXPECT_EQ(lastError.code, result);
                }
            });
    }
}

TEST_F(ServerErrorTest, ReportsEndDoneOrNotStarted)
{
    for (int type : {1, 2}) {
        atEveryAccess(
            type, [&] { ASSERT_EQ(Sale(type, discountedSale(25, 1)), 0); },
            [&] {
                auto driver = makeDriver(type);
                if (driver->DriverConnect(QStringLiteral("COM1"), 115200, 50)) {
                    driver->StartWork();
                    driver->ZOtchet();
                    driver->EndWork();
                    driver->DriverDisconnect();
                }
                return 0;
            },
            [&](int, int) {
                const bool closed = type == 1 ? !shtrih.shiftOpened : !atol.shiftOpened;
                EXPECT_EQ(registered(type), closed ? 0 : 2250);
            });
    }
}

// Every operation of the interface, each access raising once: nothing escapes.
TEST_F(ServerErrorTest, NoOperationOfAnyVendorDriverThrows)
{
    const Receipt r = discountedSale(25, 1);
    for (int type : {1, 2, 5, 7, 8}) {
        const auto everything = [&] {
            auto d = makeDriver(type);
            d->DriverConnect(QStringLiteral("COM1"), 115200, 50);
            d->GetStatus();
            d->GetStatusStr();
            d->ErrorCode();
            d->ErrorCodeStr();
            d->GetLastDoc();
            d->GetLastCheck();
            d->GetTimeKKM();
            d->GetDateKKM();
            d->GetNameKKM();
            d->GetKKMNumber();
            d->GetNameOp();
            d->GetListDepartments();
            d->GetSumRegistration();
            d->GetSumVozvrat();
            d->GetNalInKKM();
            d->GetCachIncomeSum();
            d->GetCachOutcomeSum();
            d->GetEKLZNumber();
            d->GetINNKKM();
            d->CachIncome(10);
            d->CachOutcome(5);
            d->StartWork();
            d->PrintTitle(QStringLiteral("Накладная"), QStringLiteral("7"));
            d->PrintLine(QStringLiteral("Строка"), 2, true);
            d->FeedLines(2);
            d->CancelCheck();
            d->PrintCheck({}, r.names, r.prices, r.quantities, r.departments, r.footer, r.sum, r.paid, 1);
            d->PrintReturnCheck({}, r.names, r.prices, r.quantities, r.departments, r.sum, 1);
            d->CutCheck(1);
            d->Beep();
            d->WaitKKM();
            d->Check24();
            d->CheckIsOpen();
            d->CheckEKLZ();
            d->CheckNoFiscalWork();
            d->SessionIsOpened();
            d->CheckPaperIsPresent();
            d->ControlPaperIsPresent();
            d->OpenDrawer();
            d->ShowProperties();
            d->XOtchet();
            d->SectionOtchet();
            d->ZOtchet();
            d->EndWork();
            d->DriverDisconnect();
            return 0;
        };
        atEveryAccess(
            type, [] {}, everything, [](int, int) {});
    }
}

TEST_F(ServerErrorTest, AfterAServerErrorTheDriverStopsReachingTheServerButCleansUp)
{
    auto driver = connectedDriver(1);
    ASSERT_NE(driver, nullptr);
    shtrih.injectFault({QString(), 1, 0, true, true});
    shtrih.journal().clear();
    const Receipt r = discountedSale(25, 1);
    // The first access (OpenCheck) raises: nothing more reaches the register until the clean-up.
    EXPECT_EQ(driver->PrintCheck({}, r.names, r.prices, r.quantities, r.departments, r.footer, r.sum, r.paid, 1), ServerErrorResult);
    EXPECT_EQ(shtrih.journal().calls(), QStringList({"OpenCheck"}));
    EXPECT_EQ(driver->GetKKMNumber(), QString());
    EXPECT_DOUBLE_EQ(driver->GetSumRegistration(), -1);
    EXPECT_FALSE(driver->DriverConnect(QStringLiteral("COM1"), 115200, 50));
    driver->DriverDisconnect();
    EXPECT_EQ(shtrih.journal().calls(), QStringList({"OpenCheck", "Disconnect"}));
    EXPECT_EQ(driver->ErrorCode(), ServerErrorResult);
}
