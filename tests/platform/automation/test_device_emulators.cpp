/*
 * Drives the cash-register and printer emulators through their automation objects, and checks both
 * the result codes the calls return and the device state they leave behind. Each test calls
 * resetAll, then pins the ShtrihDevice and AtolDevice clocks to a fixed start plus the fixture's
 * elapsed seconds, so a test moves time just by assigning elapsed. Money is set on the objects as
 * doubles in whole units and read back from the devices as integer hundredths.
 */
#include "platform/automation/Registry.h"
#include "platform/automation/emulators/Emulators.h"
#include <gtest/gtest.h>

using namespace automation;
using namespace automation::emulators;

namespace {
// Wraps one object created from a prog id. set returns the session so that property writes chain,
// and call answers the method's result code.
struct Session
{
    ObjectPtr o;
    explicit Session(const char *id) : o(createObject(QString::fromLatin1(id))) {}
    Session &set(const char *name, const QVariant &v)
    {
        o->setProperty(QString::fromLatin1(name), v);
        return *this;
    }
    int call(const char *name) { return o->call(QString::fromLatin1(name)); }
    QVariant get(const char *name) { return o->property(QString::fromLatin1(name)); }
};

struct DeviceEmulatorTest : ::testing::Test
{
    void SetUp() override
    {
        resetAll();
        const auto start = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
        // Only these two devices get the test clock. The lambda reads elapsed through this on
        // every call, so a later assignment to elapsed moves their time.
        for (Device *d : std::initializer_list<Device *>{&shtrihDevice(), &atolDevice()})
            d->setClock([this, start] { return start.addSecs(elapsed); });
    }
    qint64 elapsed = 0;
};
}

TEST_F(DeviceEmulatorTest, ShtrihSaleSplitsPaymentsIntoShiftAndCashRegisters)
{
    auto &dev = shtrihDevice();
    Session fr(ShtrihProgId);
    fr.call("Connect");
    ASSERT_EQ(fr.call("OpenCheck"), 0);
    fr.set("Quantity", 1.0).set("Price", 100.10);
    ASSERT_EQ(fr.call("Sale"), 0);
    EXPECT_EQ(dev.mode(), ShtrihDevice::DocumentOpenMode);
    fr.set("Summ1", 50.0).set("Summ2", 60.10);
    ASSERT_EQ(fr.call("CloseCheck"), 0); // 10.00 change out of the cash part
    // A 100.10 sale is paid 50.00 in the first payment and 60.10 in the second, which is 110.10 in
    // total. The 10.00 change comes out of the cash part, leaving 4000 in register 193 and in the
    // cash register, and 6010 in register 197. Net shift sales stay at the full 10010.
    EXPECT_EQ(dev.reg(193), 4000);
    EXPECT_EQ(dev.reg(197), 6010);
    EXPECT_EQ(dev.reg(ShtrihDevice::CashRegister), 4000);
    EXPECT_EQ(dev.netShiftSales(), 10010);
    EXPECT_EQ(dev.documentNumber, 1);
    EXPECT_EQ(dev.mode(), ShtrihDevice::ShiftOpen);
}

TEST_F(DeviceEmulatorTest, ShtrihRefusesShortPaymentAndReturnBeyondCash)
{
    auto &dev = shtrihDevice();
    Session fr(ShtrihProgId);
    fr.call("Connect");
    fr.set("Quantity", 1.0).set("Price", 10.0);
    fr.call("Sale");
    // Paying 9.99 against a 10.00 sale is refused while the receipt stays open, which is why
    // CancelCheck then succeeds.
    fr.set("Summ1", 9.99);
    EXPECT_EQ(fr.call("CloseCheck"), ShtrihDevice::PaymentTooSmall);
    EXPECT_EQ(fr.call("CancelCheck"), 0);
    fr.set("Quantity", 1.0).set("Price", 10.0);
    ASSERT_EQ(fr.call("ReturnSale"), 0);
    fr.set("Summ1", 10.0);
    // Nothing has been paid in during this session, so a 10.00 return cannot be paid out of the
    // drawer, and the open receipt remains a return receipt.
    EXPECT_EQ(fr.call("CloseCheck"), ShtrihDevice::NotEnoughCash);
    EXPECT_EQ(dev.receipt, ShtrihDevice::ReturnReceipt);
}

TEST_F(DeviceEmulatorTest, ShtrihShiftExpiresAfter24HoursUntilTheZReport)
{
    auto &dev = shtrihDevice();
    Session fr(ShtrihProgId);
    fr.call("Connect");
    fr.set("Summ1", 5.0);
    ASSERT_EQ(fr.call("CashIncome"), 0);
    // Exactly 24 hours still counts as open, and one second more expires the shift, so the limit
    // is strictly greater than 24 hours.
    elapsed = 24 * 3600;
    EXPECT_EQ(dev.mode(), ShtrihDevice::ShiftOpen);
    elapsed += 1;
    EXPECT_EQ(dev.mode(), ShtrihDevice::ShiftExpiredMode);
    EXPECT_EQ(fr.call("OpenCheck"), ShtrihDevice::ShiftExpired);
    // The report with cleaning closes an expired shift. A second one in a closed shift is BadMode,
    // while OpenCheck is accepted again.
    ASSERT_EQ(fr.call("PrintReportWithCleaning"), 0);
    EXPECT_EQ(dev.mode(), ShtrihDevice::ShiftClosed);
    EXPECT_EQ(fr.call("PrintReportWithCleaning"), ShtrihDevice::BadMode);
    EXPECT_EQ(fr.call("OpenCheck"), 0);
    EXPECT_EQ(dev.reg(ShtrihDevice::CashRegister), 500); // the drawer keeps its cash
}

TEST_F(DeviceEmulatorTest, ShtrihSubModeThreeWaitsForContinuePrint)
{
    auto &dev = shtrihDevice();
    // The device starts in sub-mode 3. After ContinuePrint and a print, busyAfterPrint = 1 means
    // one status read reports 5 before the mode returns to 0.
    dev.advancedMode = 3;
    dev.busyAfterPrint = 1;
    Session fr(ShtrihProgId);
    fr.call("Connect");
    fr.call("GetShortECRStatus");
    EXPECT_EQ(fr.get("ECRAdvancedMode").toInt(), 3);
    EXPECT_EQ(fr.call("ContinuePrint"), 0);
    fr.call("PrintString");
    fr.call("GetShortECRStatus");
    EXPECT_EQ(fr.get("ECRAdvancedMode").toInt(), 5);
    fr.call("GetShortECRStatus");
    EXPECT_EQ(fr.get("ECRAdvancedMode").toInt(), 0);
}

TEST_F(DeviceEmulatorTest, AtolModesOpenReceiptAndExpiredShift)
{
    auto &dev = atolDevice();
    Session at(AtolProgId);
    // SetMode before DeviceEnabled is set answers NoLink, and the same call succeeds once the
    // device is enabled.
    EXPECT_EQ(at.set("Mode", 1).call("SetMode"), AtolDevice::NoLink);
    at.set("DeviceEnabled", true);
    ASSERT_EQ(at.set("Mode", 1).call("SetMode"), 0);
    at.set("Quantity", 1.0).set("Price", 12.34);
    ASSERT_EQ(at.call("Registration"), 0);
    // Switching mode is refused while a receipt is open. Delivery of 20.00 against 12.34 then
    // closes the receipt, leaving only 1234 in the drawer.
    EXPECT_EQ(at.set("Mode", 1).call("SetMode"), AtolDevice::CheckOpen);
    at.set("Summ", 20.0);
    ASSERT_EQ(at.call("Delivery"), 0);
    EXPECT_EQ(dev.cash, 1234);
    EXPECT_EQ(dev.shiftSales, 1234);
    elapsed = 24 * 3600 + 1;
    // Past 24 hours mode 1 is refused, but mode 3 is accepted, so a type-1 Report can close the
    // shift and zero its sales. A further Report then answers ShiftClosed.
    EXPECT_EQ(at.set("Mode", 1).call("SetMode"), AtolDevice::ShiftExpired);
    ASSERT_EQ(at.set("Mode", 3).call("SetMode"), 0);
    ASSERT_EQ(at.set("ReportType", 1).call("Report"), 0);
    EXPECT_FALSE(dev.shiftOpened);
    EXPECT_EQ(dev.shiftSales, 0);
    EXPECT_EQ(at.call("Report"), AtolDevice::ShiftClosed);
}

TEST_F(DeviceEmulatorTest, AtolRegistersAnswerByNumber)
{
    auto &dev = atolDevice();
    dev.shiftReturns = 505;
    dev.checkNumber = 7;
    dev.docNumber = 12;
    Session at(AtolProgId);
    at.set("DeviceEnabled", true);
    // Register 1 with CheckType 2 answers the shift returns, 505 hundredths read back as 5.05.
    // Register 19 fills CheckNumber and DocNumber, register 17 fills the clock fields from the
    // fixed start, and an unknown number is BadParameter.
    at.set("RegisterNumber", 1).set("CheckType", 2).call("GetRegister");
    EXPECT_DOUBLE_EQ(at.get("Summ").toDouble(), 5.05);
    at.set("RegisterNumber", 19).call("GetRegister");
    EXPECT_EQ(at.get("CheckNumber").toInt(), 7);
    EXPECT_EQ(at.get("DocNumber").toInt(), 12);
    at.set("RegisterNumber", 17).call("GetRegister");
    EXPECT_EQ(at.get("Day").toInt(), 1);
    EXPECT_EQ(at.get("Hour").toInt(), 9);
    EXPECT_EQ(at.set("RegisterNumber", 99).call("GetRegister"), AtolDevice::BadParameter);
}

TEST_F(DeviceEmulatorTest, AtolAdvancedModeIsWhatTheLastStatusReported)
{
    auto &dev = atolDevice();
    Session at(AtolProgId);
    at.set("DeviceEnabled", true);
    dev.busyAfterPrint = 2;
    at.call("PrintString");
    EXPECT_EQ(at.get("AdvancedMode").toInt(), 0); // not asked yet
    // busyAfterPrint = 2 gives two status reads of 5 and then 0. AdvancedMode changes only on
    // GetStatus, which the double read inside the loop checks.
    const int afterEachStatus[] = {5, 5, 0};
    for (int expected : afterEachStatus) {
        ASSERT_EQ(at.call("GetStatus"), 0);
        EXPECT_EQ(at.get("AdvancedMode").toInt(), expected);
        EXPECT_EQ(at.get("AdvancedMode").toInt(), expected); // a read alone changes nothing
    }
}

TEST_F(DeviceEmulatorTest, S500PrintsOnlyWhenConnectedOnItsPort)
{
    auto &dev = s500Device();
    // The device sits on port 2. Connecting on port 1 fails, and printing stays refused until a
    // connect on the matching port.
    dev.comNumber = 2;
    Session pr(S500ProgId);
    EXPECT_EQ(pr.set("ComNumber", 1).call("Connect"), S500Device::NoLink);
    EXPECT_EQ(pr.call("PrintString"), S500Device::NoLink);
    ASSERT_EQ(pr.set("ComNumber", 2).call("Connect"), 0);
    pr.set("StringForPrinting", QStringLiteral("Строка")).call("PrintWideString");
    // Wide strings land on the tape with an '@' before the text.
    EXPECT_EQ(dev.tape, QStringList({"@Строка"}));
}

// What the registers refuse: no paper, a department outside the range, a
// cancel with nothing open.
TEST_F(DeviceEmulatorTest, ShtrihRefusesWhatTheRegisterRefuses)
{
    auto &dev = shtrihDevice();
    Session fr(ShtrihProgId);
    fr.call("Connect");
    EXPECT_EQ(fr.call("CancelCheck"), ShtrihDevice::NoDocument);
    // These values probe just outside the department range; 16 is accepted below.
    for (int department : {0, 17}) {
        fr.set("Quantity", 1.0).set("Price", 10.0).set("Department", department);
        EXPECT_EQ(fr.call("Sale"), ShtrihDevice::BadParameter) << department;
    }
    fr.set("Department", 16);
    ASSERT_EQ(fr.call("Sale"), 0);
    // Once the paper runs out, each listed printing method answers NoPaper while cancelling still
    // works. No sale is counted, and the shift opened by the accepted sale stays open.
    dev.paperPresent = false;
    for (const char *method : {"Sale", "CloseCheck", "PrintString"})
        EXPECT_EQ(fr.call(method), ShtrihDevice::NoPaper) << method;
    EXPECT_EQ(fr.call("CancelCheck"), 0); // the open receipt can still be cancelled
    for (const char *method :
         {"OpenCheck", "CashIncome", "PrintReportWithoutCleaning", "PrintReportWithCleaning", "PrintDepartmentReport", "PrintDocumentTitle"})
        EXPECT_EQ(fr.call(method), ShtrihDevice::NoPaper) << method;
    EXPECT_EQ(dev.netShiftSales(), 0);
    EXPECT_TRUE(dev.shiftOpened);
}

TEST_F(DeviceEmulatorTest, AtolRefusesWhatTheRegisterRefuses)
{
    auto &dev = atolDevice();
    Session at(AtolProgId);
    at.set("DeviceEnabled", true);
    ASSERT_EQ(at.set("Mode", 1).call("SetMode"), 0);
    EXPECT_EQ(at.call("CancelCheck"), AtolDevice::CheckClosed);
    EXPECT_EQ(at.call("CloseCheck"), AtolDevice::CheckClosed);
    // For this device, 0 and 31 are refused and 30 is accepted.
    for (int department : {0, 31}) {
        at.set("Quantity", 1.0).set("Price", 10.0).set("Department", department);
        EXPECT_EQ(at.call("Registration"), AtolDevice::BadParameter) << department;
    }
    at.set("Department", 30);
    ASSERT_EQ(at.call("Registration"), 0);
    dev.checkPaper = false;
    for (const char *method : {"Registration", "CloseCheck", "Delivery", "PrintString"})
        EXPECT_EQ(at.call(method), AtolDevice::NoPaper) << method;
    EXPECT_EQ(at.call("CancelCheck"), 0);
    // With the receipt cancelled, CashIncome and the mode-2 report still need paper and fail.
    EXPECT_EQ(at.set("Summ", 5.0).call("CashIncome"), AtolDevice::NoPaper);
    ASSERT_EQ(at.set("Mode", 2).call("SetMode"), 0);
    EXPECT_EQ(at.set("ReportType", 2).call("Report"), AtolDevice::NoPaper);
    EXPECT_EQ(dev.shiftSales, 0);
}

TEST_F(DeviceEmulatorTest, AtolAnswersOnlyAtAnIndexOfItsSettings)
{
    auto &dev = atolDevice();
    // The settings list two devices, at indices 0 and 1. Enabling at 2, -1 or 5 fails, leaving
    // DeviceEnabled false and ResultCode NoLink.
    dev.devicesSettings = QStringLiteral("Count=2\r\nPortNumber0=1\r\nBaudRate0=18\r\nPortNumber1=2\r\nBaudRate1=18\r\n");
    Session at(AtolProgId);
    for (int index : {2, -1, 5}) {
        at.set("CurrentDeviceIndex", index).set("DeviceEnabled", true);
        EXPECT_EQ(at.get("ResultCode").toInt(), AtolDevice::NoLink) << index;
        EXPECT_FALSE(at.get("DeviceEnabled").toBool()) << index;
        EXPECT_EQ(at.set("Mode", 1).call("SetMode"), AtolDevice::NoLink) << index;
    }
    at.set("CurrentDeviceIndex", 1).set("DeviceEnabled", true);
    EXPECT_EQ(at.get("ResultCode").toInt(), 0);
    EXPECT_TRUE(at.get("DeviceEnabled").toBool());
    EXPECT_EQ(at.set("Mode", 1).call("SetMode"), 0);
}
