/*
 * Drives the Shtrih fiscal register driver (type 1) through whole sales, returns, reports and
 * direct driver calls against the emulated device, then checks the device's call journal,
 * registers, receipt state and printed tape. A case typically resets the emulators with resetAll,
 * runs one driver operation and compares the journal with an expected call sequence. The fault
 * tests record a real call list first and then replay the operation once per call, with that call
 * failing. Register amounts are in hundredths, so 22.50 reads back as 2250.
 */
#include "tests/drivers/vendor/VendorFixture.h"
#include "drivers/UShtrihFR.h"

using namespace vendortest;
using automation::emulators::ShtrihDevice;

namespace {
const int ShtrihType = 1;

// The exact call order of a successful two-item sale. The four PrintString calls before Sale print
// the item name and quantity lines, as the tape check below shows. The whole receipt is then
// registered by a single Sale at its total, and one more PrintString runs between Sale and
// CloseCheck.
const QStringList SaleCalls = {"Connect", "GetECRStatus", "CancelCheck", "OpenCheck",         "PrintString",  "PrintString", "PrintString", "PrintString",
                               "Sale",    "PrintString",  "CloseCheck",  "GetShortECRStatus", "GetECRStatus", "Beep",        "Disconnect"};

struct ShtrihDriverTest : VendorTest
{
    // A clean sale registers 22.50; a cash sale leaves the receipt sum in the drawer.
    void expectNothingRegistered()
    {
        // Used after refused or failed operations: no receipt may be left open, the shift's net
        // sales must be zero and the cash register must hold nothing.
        EXPECT_EQ(shtrih.receipt, ShtrihDevice::NoReceipt);
        EXPECT_EQ(shtrih.netShiftSales(), 0);
        EXPECT_EQ(shtrih.reg(ShtrihDevice::CashRegister), 0);
    }
};
}

TEST_F(ShtrihDriverTest, SaleCallOrderAndPaymentTypes)
{
    struct Case
    {
        int payType;
        double paid;
        const char *summ;
        int shiftRegister;
        qint64 drawer;
    };
    // Pay types 2 to 4 each count the sale in their own shift register and write their own Summ
    // field, leaving the drawer empty; types 5 and 0 behave like cash type 1. For cash, paying
    // 25.00 on a 22.50 receipt writes Summ1 = 25.00, but the drawer gains only 2250.
    const Case cases[] = {{1, 25.00, "Summ1", 193, 2250}, {2, 22.50, "Summ2", 197, 0},    {3, 22.50, "Summ3", 201, 0},
                          {4, 22.50, "Summ4", 205, 0},    {5, 25.00, "Summ1", 193, 2250}, {0, 22.50, "Summ1", 193, 2250}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payType);
        // A fresh device for each case, so the document number 1 and the register sums belong to
        // this case alone.
        automation::emulators::resetAll();
        ASSERT_EQ(Sale(ShtrihType, discountedSale(c.paid, c.payType)), 0);
        EXPECT_EQ(shtrih.journal().calls(), SaleCalls);
        EXPECT_DOUBLE_EQ(shtrih.journal().lastWrite(QString::fromLatin1(c.summ)).toDouble(), c.paid);
        // Price is 22.50 in every case, whatever was paid, because the receipt is registered as
        // one position at its total.
        EXPECT_DOUBLE_EQ(shtrih.journal().lastWrite(QStringLiteral("Price")).toDouble(), 22.50);
        EXPECT_EQ(shtrih.reg(c.shiftRegister), 2250);
        EXPECT_EQ(shtrih.netShiftSales(), 2250);
        EXPECT_EQ(shtrih.reg(ShtrihDevice::CashRegister), c.drawer);
        EXPECT_EQ(shtrih.documentNumber, 1);
    }
    // Only the last case's tape is checked. Names are left-justified to the 36-character line and
    // quantity lines are right-justified, e.g. 2,000 x 10,50 = 21,00.
    EXPECT_EQ(shtrih.tape.mid(0, 4),
              QStringList({QStringLiteral("Анальгин таб. 500мг №10").leftJustified(36), QStringLiteral("2,000 x 10,50 = 21,00").rightJustified(36),
                           QStringLiteral("Бинт стерильный 5м х 10см").leftJustified(36), QStringLiteral("0,500 x 3,00 = 1,50").rightJustified(36)}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ShtrihDriverTest, FailureAtEachStepOfTheSale)
{
    // This first sale is run only to record the real call list, which is turned into one NoPaper
    // fault per call, in order.
    ASSERT_EQ(Sale(ShtrihType, discountedSale(25, 1)), 0);
    const QList<Fault> faults = everyCallAsFault(shtrih.journal().calls(), ShtrihDevice::NoPaper);
    // closeAt is 10. The checks below treat step as the index of the failing call in SaleCalls: 0
    // is Connect, 3 is OpenCheck.
    const qsizetype closeAt = SaleCalls.indexOf(QStringLiteral("CloseCheck"));
    for (qsizetype step = 0; step < faults.size(); ++step) {
        const Fault &fault = faults[step];
        SCOPED_TRACE(QStringLiteral("%1#%2").arg(fault.method).arg(fault.nth).toStdString());
        automation::emulators::resetAll();
        shtrih.injectFault(fault);
        const int result = Sale(ShtrihType, discountedSale(25, 1));
        EXPECT_EQ(shtrih.receipt, ShtrihDevice::NoReceipt); // nothing is ever left open
        if (fault.method == QLatin1String("Connect")) {
            EXPECT_EQ(result, -100);
        } else if (step > 2 && step <= closeAt) {
            // Steps 3 to 10 fail between OpenCheck and CloseCheck, so the fault code comes back
            // and nothing reaches the registers.
            EXPECT_EQ(result, ShtrihDevice::NoPaper);
            expectNothingRegistered();
            if (step > 3) { // opened, so cancelled on the spot
                // The failing call sits at index step, so the very next journal entry must be the
                // cancel.
                EXPECT_EQ(shtrih.journal().calls().mid(step + 1, 1), QStringList({"CancelCheck"}));
            }
        } else {
            // the status reads, the caller's cancel, and everything after a registered close
            EXPECT_EQ(result, 0);
            // Steps 1, 2 and 11 to 14 still count the whole 22.50 cash sale: 2250 in shift sales
            // and 2250 in the drawer.
            EXPECT_EQ(shtrih.netShiftSales(), 2250);
            EXPECT_EQ(shtrih.reg(ShtrihDevice::CashRegister), 2250);
        }
    }
}

TEST_F(ShtrihDriverTest, EmptyReceiptOpensNothing)
{
    Receipt empty;
    // A receipt with sums but no items. The sale must be refused before OpenCheck, and the return
    // before any ReturnSale.
    empty.sum = empty.paid = 10;
    EXPECT_EQ(Sale(ShtrihType, empty), EmptyReceiptResult);
    EXPECT_FALSE(shtrih.journal().calls().contains(QStringLiteral("OpenCheck")));
    Receipt emptyReturn;
    emptyReturn.sum = 10;
    EXPECT_EQ(Return(ShtrihType, emptyReturn), EmptyReceiptResult);
    EXPECT_FALSE(shtrih.journal().calls().contains(QStringLiteral("ReturnSale")));
    expectNothingRegistered();
}

TEST_F(ShtrihDriverTest, ReturnAndItsFailures)
{
    // The return reuses the sale's two items without the footer, so its journal has two ReturnSale
    // calls and no PrintString.
    Receipt back = discountedSale(0, 1);
    back.footer.clear();
    back.sum = 22.50;
    ASSERT_EQ(Sale(ShtrihType, discountedSale(22.50, 1)), 0);
    // Clearing the journal keeps only the return's calls for the comparison below.
    shtrih.journal().clear();
    ASSERT_EQ(Return(ShtrihType, back), 0);
    const QStringList returnCalls = {"Connect", "GetECRStatus", "ReturnSale", "ReturnSale", "CloseCheck", "GetShortECRStatus", "Beep", "Disconnect"};
    EXPECT_EQ(shtrih.journal().calls(), returnCalls);
    // Register 195 receives the returned 22.50, the net shift sales fall back to zero and the cash
    // drawer is emptied.
    EXPECT_EQ(shtrih.reg(195), 2250);
    EXPECT_EQ(shtrih.netShiftSales(), 0);
    EXPECT_EQ(shtrih.reg(ShtrihDevice::CashRegister), 0);

    // Each replay starts with a fresh device and a registered sale, so the return always has
    // something to undo.
    for (const Fault &fault : everyCallAsFault(returnCalls, ShtrihDevice::NoPaper)) {
        SCOPED_TRACE(QStringLiteral("%1#%2").arg(fault.method).arg(fault.nth).toStdString());
        automation::emulators::resetAll();
        ASSERT_EQ(Sale(ShtrihType, discountedSale(22.50, 1)), 0);
        shtrih.injectFault(fault);
        const int result = Return(ShtrihType, back);
        EXPECT_EQ(shtrih.receipt, ShtrihDevice::NoReceipt);
        // Only failures of ReturnSale or CloseCheck refuse the return. Failing status reads, Beep
        // or Disconnect still leave the return registered.
        const bool refused = fault.method == QLatin1String("ReturnSale") || fault.method == QLatin1String("CloseCheck");
        if (fault.method == QLatin1String("Connect"))
            EXPECT_EQ(result, -100);
        else
            EXPECT_EQ(result, refused ? ShtrihDevice::NoPaper : 0);
        // A refused return or a failed Connect leaves the earlier sale's 2250 untouched.
        EXPECT_EQ(shtrih.netShiftSales(), result == 0 ? 0 : 2250);
    }
}

TEST_F(ShtrihDriverTest, ReportsSumsAndRegisterNumber)
{
    // The 30.00 cash sale puts 22.50 in the drawer. The type 2 sale adds 22.50 to the sales but
    // nothing to the drawer.
    ASSERT_EQ(Sale(ShtrihType, discountedSale(30, 1)), 0);
    ASSERT_EQ(Sale(ShtrihType, discountedSale(22.50, 2)), 0);
    Receipt back = discountedSale(0, 1);
    // Only the first item is returned: 2 x 10,50 = 21.00.
    back.names = {back.names[0]};
    back.sum = 21.00;
    ASSERT_EQ(Return(ShtrihType, back), 0);
    {
        auto driver = connectedDriver(ShtrihType);
        EXPECT_DOUBLE_EQ(driver->GetSumRegistration(), 24.00); // 22.50 + 22.50 - 21.00
        // The drawer holds 22.50 from the cash sale minus the 21.00 paid back.
        EXPECT_DOUBLE_EQ(driver->GetNalInKKM(), 1.50);
        EXPECT_EQ(driver->GetKKMNumber(), QStringLiteral("0012345678"));
        // The income of 100.01 raises the drawer to 101.51. The outcome of 500 is refused and
        // leaves the drawer unchanged.
        EXPECT_TRUE(driver->CachIncome(100.01));
        EXPECT_FALSE(driver->CachOutcome(500));
        EXPECT_DOUBLE_EQ(driver->GetNalInKKM(), 101.51);
    }
    // The block above has ended the driver, so each Report below connects and disconnects on its
    // own, as the expected journal shows.
    shtrih.journal().clear();
    // X prints without clearing and S prints the department report. Each is wrapped in its own
    // connect, status read, beep and disconnect.
    Report(ShtrihType, 'X');
    Report(ShtrihType, 'S');
    EXPECT_EQ(callsFrom(shtrih.journal(), {}), QStringList({"Connect", "GetECRStatus", "PrintReportWithoutCleaning", "GetShortECRStatus", "Beep", "Disconnect",
                                                            "Connect", "GetECRStatus", "PrintDepartmentReport", "GetShortECRStatus", "Beep", "Disconnect"}));
    Report(ShtrihType, 'Z');
    EXPECT_TRUE(shtrih.tape.contains(QStringLiteral("СУТОЧНЫЙ ОТЧЕТ С ГАШЕНИЕМ")));
    EXPECT_EQ(shtrih.mode(), ShtrihDevice::ShiftClosed);
    auto driver = connectedDriver(ShtrihType);
    // After the Z report the shift's registration total starts again from zero, while the cash in
    // the drawer remains.
    EXPECT_DOUBLE_EQ(driver->GetSumRegistration(), 0.0);
    EXPECT_DOUBLE_EQ(driver->GetNalInKKM(), 101.51);
}

TEST_F(ShtrihDriverTest, FailedRegisterReadGivesMinusOne)
{
    ASSERT_EQ(Sale(ShtrihType, discountedSale(22.50, 1)), 0);
    // nth picks which GetCashReg read fails. The 1st, the 5th and the 16th each turn the whole sum
    // into -1, so the sum is built from at least 16 reads.
    for (int nth : {1, 5, 16}) {
        auto driver = connectedDriver(ShtrihType);
        shtrih.injectFault({QStringLiteral("GetCashReg"), nth, ShtrihDevice::BadParameter});
        EXPECT_DOUBLE_EQ(driver->GetSumRegistration(), -1) << nth;
        // A fault on the first read also spoils the cash query. The next sum then comes back
        // intact, so one failed call uses up the injected fault.
        shtrih.injectFault({QStringLiteral("GetCashReg"), 1, ShtrihDevice::BadParameter});
        EXPECT_DOUBLE_EQ(driver->GetNalInKKM(), -1);
        EXPECT_DOUBLE_EQ(driver->GetSumRegistration(), 22.50);
    }
}

TEST_F(ShtrihDriverTest, ExpiredShiftPath)
{
    ASSERT_EQ(Sale(ShtrihType, discountedSale(22.50, 1)), 0);
    // Moving the clock 25 hours past the open shift makes the register refuse new receipts.
    advanceHours(25);
    const int result = Sale(ShtrihType, discountedSale(22.50, 1));
    // The expired shift shows exactly one error box, with only an OK button.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0],
              (ui::Message{QStringLiteral("Ошибка"), ui::Icon::None, QStringLiteral("Ошибка ККМ - 24-часа кончились. Снимите отчет с гашением."),
                           ui::buttons::Ok, ui::Button::NoButton}));
    EXPECT_EQ(result, ShtrihDevice::ShiftExpired); // connected, but the register refuses the receipt
    EXPECT_EQ(shtrih.netShiftSales(), 2250);
    // Only the Z report clears the expired state; after it the next sale succeeds.
    Report(ShtrihType, 'Z');
    EXPECT_EQ(shtrih.mode(), ShtrihDevice::ShiftClosed);
    EXPECT_EQ(Sale(ShtrihType, discountedSale(22.50, 1)), 0);
    EXPECT_EQ(messages.shown.size(), 2); // the Z report's connection still saw the expired shift
}

TEST_F(ShtrihDriverTest, ConnectionModesSpeedsAndPorts)
{
    // With the device mode forced to 5, connecting fails and connectedDriver returns null.
    shtrih.forcedMode = 5;
    EXPECT_EQ(connectedDriver(ShtrihType), nullptr);
    shtrih.forcedMode.reset();
    // A receipt left open on the device is cancelled during connect.
    shtrih.receipt = ShtrihDevice::SaleReceipt;
    EXPECT_NE(connectedDriver(ShtrihType), nullptr);
    EXPECT_EQ(shtrih.receipt, ShtrihDevice::NoReceipt);
    // These speeds are rejected before the device's Connect is ever called.
    for (int speed : {1200, 14400, 300}) {
        shtrih.journal().clear();
        EXPECT_FALSE(makeDriver(ShtrihType)->DriverConnect(QStringLiteral("COM1"), speed, 50)) << speed;
        EXPECT_FALSE(shtrih.journal().calls().contains(QStringLiteral("Connect")));
    }
    const struct
    {
        const char *port;
        int number;
    } ports[] = {{"COM10", 10}, {"COM3", 3}, {"COM", 0}, {"COMx", 0}};
    for (const auto &p : ports) {
        makeDriver(ShtrihType)->DriverConnect(QString::fromLatin1(p.port), 9600, 50);
        EXPECT_EQ(shtrih.journal().lastWrite(QStringLiteral("ComNumber")).toInt(), p.number) << p.port;
        // At 9600 baud, every port writes BaudRate 2.
        EXPECT_EQ(shtrih.journal().lastWrite(QStringLiteral("BaudRate")).toInt(), 2);
    }
}

TEST_F(ShtrihDriverTest, PrintLineCutsAndPads)
{
    auto driver = connectedDriver(ShtrihType);
    // Forty characters: the line is cut at 36, and the last four characters go on a second line
    // padded with 32 spaces.
    const QString forty = QStringLiteral("А").repeated(36) + QStringLiteral("Б").repeated(4);
    EXPECT_EQ(driver->PrintLine(forty, 0, false), 0);
    // A line of only blanks prints nothing, so the tape ends with four entries, not five.
    EXPECT_EQ(driver->PrintLine(QStringLiteral("   \t "), 0, false), 0);
    // Font 1 in bold prints as @ followed by the text right-aligned in 18 columns: 13 spaces plus
    // the five letters of Итого.
    EXPECT_EQ(driver->PrintLine(QStringLiteral("Итого"), 1, true), 0);
    // Font 2 centres the text in 36 columns: 15 spaces on either side of six letters.
    EXPECT_EQ(driver->PrintLine(QStringLiteral("Аптека"), 2, false), 0);
    EXPECT_EQ(shtrih.tape,
              QStringList({QStringLiteral("А").repeated(36), QStringLiteral("ББББ") + QString(32, ' '),
                           QStringLiteral("@") + QString(13, ' ') + QStringLiteral("Итого"), QString(15, ' ') + QStringLiteral("Аптека") + QString(15, ' ')}));
    // Without paper, PrintLine returns the device's NoPaper code.
    shtrih.paperPresent = false;
    EXPECT_EQ(driver->PrintLine(QStringLiteral("x"), 0, false), ShtrihDevice::NoPaper);
}

TEST_F(ShtrihDriverTest, TestModeCancelsAndSkipsZ)
{
    // The last constructor argument puts the driver in test mode. The check is printed but never
    // closed, and ZOtchet makes no device calls.
    TShtrihFR driver(30, QStringLiteral("Касса"), 0, true);
    ASSERT_TRUE(driver.DriverConnect(QStringLiteral("COM1"), 115200, 50));
    const Receipt r = discountedSale(22.50, 1);
    EXPECT_EQ(driver.PrintCheck({}, r.names, r.prices, r.quantities, r.departments, r.footer, r.sum, r.paid, 1), 0);
    EXPECT_FALSE(shtrih.journal().calls().contains(QStringLiteral("CloseCheck")));
    EXPECT_EQ(shtrih.netShiftSales(), 0);
    shtrih.journal().clear();
    driver.ZOtchet();
    EXPECT_TRUE(shtrih.journal().calls().isEmpty());
}

TEST_F(ShtrihDriverTest, FailureAtEachStepOfTheZReport)
{
    // The Z report's call sequence. Each replay fails one of these calls with NoPaper, after a
    // fresh 22.50 cash sale.
    const QStringList zCalls = {"Connect", "GetECRStatus", "PrintReportWithCleaning", "GetShortECRStatus", "Beep", "Disconnect"};
    for (const Fault &fault : everyCallAsFault(zCalls, ShtrihDevice::NoPaper)) {
        SCOPED_TRACE(fault.method.toStdString());
        automation::emulators::resetAll();
        ASSERT_EQ(Sale(ShtrihType, discountedSale(25, 1)), 0);
        shtrih.journal().clear();
        shtrih.injectFault(fault);
        // When Connect fails, the report is skipped entirely.
        if (auto driver = makeDriver(ShtrihType); driver->DriverConnect(QStringLiteral("COM1"), 115200, 50)) {
            driver->ZOtchet();
            driver->EndWork();
            driver->DriverDisconnect();
        }
        // Only a failed Connect or a failed report print leaves the shift open with its sales;
        // every other failure still closes the shift. The drawer keeps 2250 either way.
        const bool noReport = fault.method == QLatin1String("Connect") || fault.method == QLatin1String("PrintReportWithCleaning");
        EXPECT_EQ(shtrih.shiftOpened, noReport);
        EXPECT_EQ(shtrih.netShiftSales(), noReport ? 2250 : 0);
        EXPECT_EQ(shtrih.reg(ShtrihDevice::CashRegister), 2250);
    }
}
