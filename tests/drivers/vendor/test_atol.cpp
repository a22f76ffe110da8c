/*
 * Tests the Atol fiscal driver (factory type 2) against the emulated Atol device. It chooses the
 * device entry from DevicesSettings by port and speed, and cancels an open receipt when it
 * connects. The calls made by a sale and a return must match exact lists. Faults are injected at
 * each call occurrence to check the result and the device state afterwards. Further tests cover
 * reports, sums and queries, an expired shift, the operator and department names, and test mode.
 */
#include "tests/drivers/vendor/VendorFixture.h"
#include "drivers/UAtol.h"

using namespace vendortest;
using automation::emulators::AtolDevice;

namespace {
const int AtolType = 2;

// The first three calls belong to the connection; close is the name of the call that ends the
// receipt (CloseCheck or Delivery in the cases below).
QStringList saleCalls(const char *close)
{
    return {"SetMode",     "SetMode",      "GetRegister", "CancelCheck", "SetMode",   "PrintString", "PrintString", "PrintString", "PrintString",
            "PrintString", "Registration", "PrintString", close,         "GetStatus", "GetRegister", "Sound",       "Sound",       "Sound"};
}

struct AtolDriverTest : VendorTest
{
    void setDevicesSettings(const QString &text) { atol.devicesSettings = text; }
    int connectIndex(const QString &port, int speed)
    {
        // The journal is cleared first, so lastWrite finds only the index written by this
        // connection; a failed connect gives -1.
        atol.journal().clear();
        if (!makeDriver(AtolType)->DriverConnect(port, speed, 50))
            return -1;
        return atol.journal().lastWrite(QStringLiteral("CurrentDeviceIndex")).toInt();
    }
};
}

TEST_F(AtolDriverTest, DeviceEntryChosenByPortAndSpeed)
{
    setDevicesSettings(QStringLiteral("Count=4\r\nPortNumber0=3\r\nBaudRate0=18\r\nPortNumber1=3\r\nBaudRate1=14\r\n"
                                      "PortNumber2=1003\r\nBaudRate2=18\r\nPortNumber3=5\r\nBaudRate3=8\r\n"));
    // COM3 at 115200 matches entries 0 and 2, since PortNumber 1003 also counts for COM3; the
    // higher index wins.
    EXPECT_EQ(connectIndex(QStringLiteral("COM3"), 115200), 2); // the highest match, by the alternative text
    // Only entry 1 (BaudRate14) matches COM3 at 57600.
    EXPECT_EQ(connectIndex(QStringLiteral("COM3"), 57600), 1);
    EXPECT_EQ(connectIndex(QStringLiteral("COM3"), 9600), -1);
    // A failed connect leaves the device disabled.
    EXPECT_EQ(atol.journal().lastWrite(QStringLiteral("DeviceEnabled")), QVariant(false));
    EXPECT_EQ(connectIndex(QStringLiteral("COM5"), 115200), -1); // code 8 matches no speed
    setDevicesSettings(QStringLiteral("PortNumber0=3\r\nBaudRate0=18\r\n"));
    EXPECT_EQ(connectIndex(QStringLiteral("COM3"), 115200), -1); // no Count
    EXPECT_EQ(connectIndex(QString(), 115200), -1);              // so no entry 0 either
    setDevicesSettings(QStringLiteral("Count=1\r\nPortNumber0=3\r\nBaudRate0=18\r\n"));
    EXPECT_EQ(connectIndex(QString(), 115200), 0);
    // The settings are only read, never written back.
    for (const auto &entry : atol.journal().entries())
        EXPECT_NE(entry.member, QStringLiteral("DevicesSettings"));
}

TEST_F(AtolDriverTest, ConnectCancelsAnOpenReceiptAndCatchesServerErrors)
{
    atol.receipt = AtolDevice::SaleReceipt;
    ASSERT_NE(connectedDriver(AtolType), nullptr);
    // With a receipt open, the connection adds a CancelCheck between its two SetMode calls.
    EXPECT_EQ(atol.journal().calls(), QStringList({"SetMode", "CancelCheck", "SetMode", "GetRegister"}));
    EXPECT_EQ(atol.receipt, AtolDevice::NoReceipt);
    atol.injectFault({QStringLiteral("SetMode"), 1, -1, true});
    // A fault on the first SetMode makes the connection fail, so connectedDriver gives null.
    EXPECT_EQ(connectedDriver(AtolType), nullptr);
}

TEST_F(AtolDriverTest, SaleCallOrderCloseAndPaymentTypes)
{
    struct Case
    {
        int payType;
        double paid;
        int typeClose;
        const char *close;
        qint64 drawer;
    };
    // Paying more than 22.50 closes with Delivery. Pay types 2 and 4 write TypeClose 1 and 3 and
    // leave the drawer at 0. Types 5 and 0 go as type 0, with 2250 (22.50 in hundredths) added to
    // the drawer.
    const Case cases[] = {{1, 22.50, 0, "CloseCheck", 2250}, {1, 25.00, 0, "Delivery", 2250},   {2, 22.50, 1, "CloseCheck", 0},
                          {4, 22.50, 3, "CloseCheck", 0},    {5, 22.50, 0, "CloseCheck", 2250}, {0, 30.00, 0, "Delivery", 2250}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payType);
        // Counters are reset for each case, so every sale is check number 1.
        automation::emulators::resetAll();
        ASSERT_EQ(Sale(AtolType, discountedSale(c.paid, c.payType)), 0);
        EXPECT_EQ(atol.journal().calls(), saleCalls(c.close));
        EXPECT_EQ(atol.journal().lastWrite(QStringLiteral("TypeClose")).toInt(), c.typeClose);
        EXPECT_DOUBLE_EQ(atol.journal().lastWrite(QStringLiteral("Price")).toDouble(), 22.50);
        EXPECT_EQ(atol.shiftSales, 2250);
        EXPECT_EQ(atol.cash, c.drawer);
        EXPECT_EQ(atol.checkNumber, 1);
    }
    // The tape opens with a blank line; each line shows quantity x price = amount, with three and
    // two decimals.
    EXPECT_EQ(atol.tape.mid(0, 5), QStringList({" ", "Анальгин таб. 500мг №10", "2,000 x 10,50 = 21,00", "Бинт стерильный 5м х 10см", "0,500 x 3,00 = 1,50"}));
}

TEST_F(AtolDriverTest, FailureAtEachStepOfTheSale)
{
    const QStringList calls = saleCalls("Delivery");
    // Only the sale's own mode switch, the registration and the close make the sale fail;
    // GetRegister#1 is in the connection, which gives -100.
    const QStringList failing = {"SetMode#3", "Registration#1", "Delivery#1"};
    for (const Fault &fault : everyCallAsFault(calls, AtolDevice::NoPaper)) {
        const QString step = QStringLiteral("%1#%2").arg(fault.method).arg(fault.nth);
        SCOPED_TRACE(step.toStdString());
        automation::emulators::resetAll();
        atol.injectFault(fault);
        const int result = Sale(AtolType, discountedSale(25, 1));
        EXPECT_EQ(atol.receipt, AtolDevice::NoReceipt);
        if (step == QLatin1String("GetRegister#1")) {
            EXPECT_EQ(result, -100);
        } else if (failing.contains(step)) {
            EXPECT_EQ(result, AtolDevice::NoPaper);
            EXPECT_EQ(atol.shiftSales, 0);
            EXPECT_EQ(atol.cash, 0);
            if (step == QLatin1String("SetMode#3"))
                EXPECT_EQ(atol.journal().calls().mid(5), QStringList()); // nothing printed or cancelled
            else
                EXPECT_TRUE(atol.journal().calls().last() == QLatin1String("CancelCheck"));
        } else {
            // lines that fail are not examined; nothing after a close can undo the sale
            EXPECT_EQ(result, 0);
            // A failure in any other call leaves the sale counted and the result 0.
            EXPECT_EQ(atol.shiftSales, 2250);
        }
    }
}

TEST_F(AtolDriverTest, EmptyReceiptOpensNothing)
{
    Receipt empty;
    empty.sum = empty.paid = 5;
    // An empty receipt is refused before any registration, in both directions.
    EXPECT_EQ(Sale(AtolType, empty), EmptyReceiptResult);
    EXPECT_EQ(Return(AtolType, empty), EmptyReceiptResult);
    EXPECT_FALSE(atol.journal().calls().contains(QStringLiteral("Registration")));
    EXPECT_FALSE(atol.journal().calls().contains(QStringLiteral("Return")));
    EXPECT_EQ(atol.shiftSales, 0);
}

TEST_F(AtolDriverTest, ReturnClosesByItsLinesAndFailsAtEachRegistration)
{
    ASSERT_EQ(Sale(AtolType, discountedSale(22.50, 1)), 0);
    Receipt back = discountedSale(0, 1);
    back.sum = 22.50;
    atol.journal().clear();
    ASSERT_EQ(Return(AtolType, back), 0);
    // A return has no CancelCheck or GetRegister, and one Return call per line before CloseCheck.
    const QStringList returnCalls = {"SetMode", "SetMode", "GetRegister", "SetMode", "Return", "Return", "CloseCheck", "GetStatus", "Sound", "Sound", "Sound"};
    EXPECT_EQ(atol.journal().calls(), returnCalls);
    EXPECT_EQ(atol.shiftReturns, 2250);
    // The 2250 taken by the sale leaves the drawer through the return, so it ends at 0.
    EXPECT_EQ(atol.cash, 0);

    ASSERT_EQ(Sale(AtolType, discountedSale(22.50, 1)), 0);
    back.sum = 21.00; // differs from the lines: Summ := Sum and Delivery, which the register refuses
    EXPECT_EQ(Return(AtolType, back), AtolDevice::PaymentTooSmall);
    EXPECT_DOUBLE_EQ(atol.journal().lastWrite(QStringLiteral("Summ")).toDouble(), 21.00);
    EXPECT_EQ(atol.receipt, AtolDevice::NoReceipt);

    back.sum = 22.50;
    for (const char *step : {"SetMode", "Return", "CloseCheck"}) {
        for (int nth : {1, 2}) {
            if (QLatin1String(step) != QLatin1String("Return") && nth == 2)
                continue;
            const int setModeNth = 3; // after the connect's two
            // SetMode faults go to the third occurrence, the return's own mode switch; Return
            // faults hit the first or the second line.
            atol.injectFault({QString::fromLatin1(step), QLatin1String(step) == QLatin1String("SetMode") ? setModeNth : nth, AtolDevice::NoPaper});
            EXPECT_EQ(Return(AtolType, back), AtolDevice::NoPaper) << step << nth;
            EXPECT_EQ(atol.receipt, AtolDevice::NoReceipt);
            // Each failed return is cancelled, so the earlier 2250 of returns stays the total.
            EXPECT_EQ(atol.shiftReturns, 2250);
        }
    }
}

TEST_F(AtolDriverTest, ReportsAndSums)
{
    ASSERT_EQ(Sale(AtolType, discountedSale(25, 1)), 0);
    {
        auto driver = connectedDriver(AtolType);
        EXPECT_TRUE(driver->CachIncome(10.05));
        EXPECT_TRUE(driver->CachOutcome(2.55));
        EXPECT_FALSE(driver->CachOutcome(1000));
        // Trace: 22.50 kept from the sale (change given on 25), plus 10.05 and less 2.55, gives
        // 30.00; the 1000 withdrawal was refused.
        EXPECT_DOUBLE_EQ(driver->GetNalInKKM(), 30.00);
        EXPECT_DOUBLE_EQ(driver->GetSumRegistration(), 22.50);
        EXPECT_DOUBLE_EQ(driver->GetCachIncomeSum(), 10.05);
        EXPECT_DOUBLE_EQ(driver->GetCachOutcomeSum(), 2.55);
        EXPECT_EQ(driver->GetKKMNumber(), QStringLiteral("00105678"));
        EXPECT_EQ(driver->GetEKLZNumber(), QStringLiteral("7701234567"));
        EXPECT_EQ(driver->GetLastCheck(), 1);
        // The last document is one below the device's next document number.
        EXPECT_EQ(driver->GetLastDoc(), atol.docNumber - 1);
        EXPECT_TRUE(driver->SessionIsOpened());
        // Date and time come from the device clock at 08:00, not from the UI clock at 09:05.
        EXPECT_EQ(driver->GetDateKKM(), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
        EXPECT_EQ(driver->GetTimeKKM().time(), QTime(8, 0));
        atol.injectFault({QStringLiteral("GetSumm"), 1, AtolDevice::NoLink});
        // A failed GetSumm read gives -1, not a cached amount.
        EXPECT_DOUBLE_EQ(driver->GetNalInKKM(), -1);
    }
    atol.journal().clear();
    Report(AtolType, 'X');
    Report(AtolType, 'S');
    const QStringList connect = {"SetMode", "SetMode", "GetRegister"};
    const QStringList sounds = {"Sound", "Sound", "Sound"};
    EXPECT_EQ(atol.journal().calls(),
              connect + QStringList({"SetMode", "Report", "GetStatus"}) + sounds + connect + QStringList({"SetMode", "Report", "GetStatus"}) + sounds);
    atol.journal().clear();
    Report(AtolType, 'Z');
    // Z first reads GetStatus to learn whether the shift is open.
    EXPECT_EQ(atol.journal().calls(), connect + QStringList({"GetStatus", "SetMode", "Report", "GetStatus"}) + sounds);
    EXPECT_FALSE(atol.shiftOpened);
    EXPECT_EQ(atol.shiftSales, 0);
    // Z clears the shift sales but leaves the drawer at 3000, the 30.00 traced above.
    EXPECT_EQ(atol.cash, 3000);
    atol.journal().clear();
    Report(AtolType, 'Z'); // shift closed: no report
    EXPECT_FALSE(atol.journal().calls().contains(QStringLiteral("Report")));
}

TEST_F(AtolDriverTest, ZWithAnOpenReceiptThatCannotBeCancelled)
{
    ASSERT_EQ(Sale(AtolType, discountedSale(25, 1)), 0);
    auto driver = connectedDriver(AtolType);
    atol.receipt = AtolDevice::SaleReceipt;
    atol.injectFault({QStringLiteral("CancelCheck"), 1, AtolDevice::BadMode});
    driver->ZOtchet();
    EXPECT_FALSE(atol.journal().calls().contains(QStringLiteral("Report")));
    // An open receipt that cannot be cancelled stops the Z report, so the shift stays open.
    EXPECT_TRUE(atol.shiftOpened);
}

TEST_F(AtolDriverTest, ExpiredShiftPath)
{
    ASSERT_EQ(Sale(AtolType, discountedSale(25, 1)), 0);
    // 25 hours after the first sale the shift is past 24 hours; the next sale is refused with
    // ShiftExpired until a Z report closes the shift.
    advanceHours(25);
    auto driver = connectedDriver(AtolType);
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->Check24());
    driver.reset();
    EXPECT_EQ(Sale(AtolType, discountedSale(25, 1)), AtolDevice::ShiftExpired);
    EXPECT_EQ(atol.shiftSales, 2250);
    Report(AtolType, 'Z');
    EXPECT_FALSE(atol.shiftOpened);
    EXPECT_FALSE(connectedDriver(AtolType)->Check24());
    EXPECT_EQ(Sale(AtolType, discountedSale(25, 1)), 0);
    // The expired-shift path shows no message box at any step.
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(AtolDriverTest, OperatorNameAndDepartments)
{
    // Captions are keyed by number. The operator name comes from caption 93 only while caption 10
    // exists. Caption 36 is department 1.
    atol.captions = {{10, QStringLiteral("30")}, {93, QStringLiteral("Иванова")}, {36, QStringLiteral("Аптека")}};
    auto driver = connectedDriver(AtolType);
    EXPECT_EQ(driver->GetNameOp(), QStringLiteral("Иванова"));
    QString list = driver->GetListDepartments();
    EXPECT_TRUE(list.startsWith(QStringLiteral("1=Аптека\r\n2=\r\n")));
    EXPECT_EQ(list.count(QStringLiteral("\r\n")), 30);
    atol.captions.insert(122, QStringLiteral("Оптика"));
    list = driver->GetListDepartments();
    // A caption at 122 makes the list 99 lines long, with that caption as department 31.
    EXPECT_EQ(list.count(QStringLiteral("\r\n")), 99);
    EXPECT_TRUE(list.contains(QStringLiteral("\r\n31=Оптика\r\n")));
    atol.captions.remove(10);
    EXPECT_EQ(driver->GetNameOp(), QString());
    EXPECT_EQ(driver->GetNameKKM(), QStringLiteral("ККМ Атол"));
}

TEST_F(AtolDriverTest, StatusAndPaperQueries)
{
    auto driver = connectedDriver(AtolType);
    EXPECT_EQ(driver->GetStatus(), 100);
    EXPECT_FALSE(driver->CheckIsOpen());
    EXPECT_EQ(driver->GetINNKKM(), QStringLiteral("7700000000"));
    EXPECT_TRUE(driver->CheckPaperIsPresent());
    atol.controlPaper = false;
    EXPECT_FALSE(driver->ControlPaperIsPresent());
    EXPECT_TRUE(driver->CheckEKLZ());
    EXPECT_FALSE(driver->CheckNoFiscalWork());
    EXPECT_EQ(deviceTime.slept, 300); // three 100 ms pauses, none really slept
}

TEST_F(AtolDriverTest, TestModeCancelsAndSkipsZ)
{
    // The fourth argument true is test mode: the sale prints without Delivery or counting, and Z
    // makes no calls at all.
    TAtolFR driver(30, QStringLiteral("Касса"), 0, true);
    ASSERT_TRUE(driver.DriverConnect(QStringLiteral("COM1"), 115200, 50));
    const Receipt r = discountedSale(25, 1);
    EXPECT_EQ(driver.PrintCheck({}, r.names, r.prices, r.quantities, r.departments, r.footer, r.sum, r.paid, 1), 0);
    EXPECT_FALSE(atol.journal().calls().contains(QStringLiteral("Delivery")));
    EXPECT_EQ(atol.shiftSales, 0);
    atol.journal().clear();
    driver.ZOtchet();
    EXPECT_TRUE(atol.journal().calls().isEmpty());
}

TEST_F(AtolDriverTest, FailureAtEachStepOfTheZReport)
{
    // The Z path after a sale: the connection, GetStatus, SetMode, Report, GetStatus and three
    // sounds.
    const QStringList zCalls = {"SetMode", "SetMode", "GetRegister", "GetStatus", "SetMode", "Report", "GetStatus", "Sound", "Sound", "Sound"};
    // a failed status read leaves the shift looking closed, so no report is started
    const QStringList noReport = {"GetRegister#1", "GetStatus#1", "SetMode#3", "Report#1"};
    for (const Fault &fault : everyCallAsFault(zCalls, AtolDevice::NoPaper)) {
        const QString step = QStringLiteral("%1#%2").arg(fault.method).arg(fault.nth);
        SCOPED_TRACE(step.toStdString());
        automation::emulators::resetAll();
        ASSERT_EQ(Sale(AtolType, discountedSale(25, 1)), 0);
        atol.injectFault(fault);
        if (auto driver = makeDriver(AtolType); driver->DriverConnect(QStringLiteral("COM1"), 115200, 50)) {
            driver->ZOtchet();
            driver->EndWork();
            driver->DriverDisconnect();
        }
        // The shift stays open, with its 2250 of sales, only when the fault comes before the
        // report; the drawer keeps 2250 in every case.
        EXPECT_EQ(atol.shiftOpened, noReport.contains(step));
        EXPECT_EQ(atol.shiftSales, noReport.contains(step) ? 2250 : 0);
        EXPECT_EQ(atol.cash, 2250);
    }
}
