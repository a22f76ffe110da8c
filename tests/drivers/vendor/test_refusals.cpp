// What the registers refuse reaches the caller as the failed receipt's code and
// the driver's text for it; reads that fail answer -1 or nothing; line amounts
// are exact.
#include "tests/drivers/vendor/VendorFixture.h"
#include "drivers/UAtol.h"

using namespace vendortest;
using automation::emulators::AtolDevice;
using automation::emulators::ShtrihDevice;

namespace {
struct RefusalTest : VendorTest
{
    bool receiptOpen(int type) { return type == 1 ? shtrih.receipt != ShtrihDevice::NoReceipt : atol.receipt != AtolDevice::NoReceipt; }
    // Net sales of the shift in kopecks.
    qint64 registered(int type) { return type == 1 ? shtrih.netShiftSales() : atol.shiftSales - atol.shiftReturns; }
};
}

TEST_F(RefusalTest, FailedReceiptGivesTheRegistersCodeAndText)
{
    struct Case
    {
        const char *what;
        int type;
        std::function<void()> cause;
        double paid;
        int code;
        const char *text;
    };
    const auto noShtrihPaper = [this] { shtrih.paperPresent = false; };
    const auto noAtolPaper = [this] { atol.checkPaper = false; };
    const auto oldShift = [this] {
        ASSERT_EQ(Sale(1, discountedSale(22.50, 1)), 0);
        ASSERT_EQ(Sale(2, discountedSale(22.50, 1)), 0);
        advanceHours(25);
    };
    const auto nothing = [] {};
    const Case cases[] = {
        {"paper out", 1, noShtrihPaper, 25, ShtrihDevice::NoPaper, "Нет чековой ленты"},
        {"paper out", 2, noAtolPaper, 25, AtolDevice::NoPaper, "Нет бумаги"},
        {"shift over 24 hours", 1, oldShift, 25, ShtrihDevice::ShiftExpired, "Смена превысила 24 часа"},
        {"shift over 24 hours", 2, oldShift, 25, AtolDevice::ShiftExpired, "Смена превысила 24 часа"},
        {"paid below the sum", 1, nothing, 20, ShtrihDevice::PaymentTooSmall, "Сумма всех типов оплаты меньше итога чека"},
        {"paid below the sum", 2, nothing, 20, AtolDevice::PaymentTooSmall, "Вносимая сумма меньше суммы чека"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.type).arg(QLatin1String(c.what)).toStdString());
        resetDevices();
        c.cause();
        const qint64 before = registered(c.type);
        EXPECT_EQ(Sale(c.type, discountedSale(c.paid, 1)), c.code);
        EXPECT_EQ(lastError.code, c.code); // not the code of the cancel that followed
        EXPECT_EQ(lastError.text, QString::fromUtf8(c.text));
        EXPECT_FALSE(receiptOpen(c.type));
        EXPECT_EQ(registered(c.type), before);
    }
}

TEST_F(RefusalTest, PaperOutStopsEveryFiscalOperation)
{
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        resetDevices();
        ASSERT_EQ(Sale(type, discountedSale(25, 1)), 0);
        shtrih.paperPresent = atol.checkPaper = false;
        Receipt back = discountedSale(0, 1);
        back.sum = 22.50;
        EXPECT_NE(Return(type, back), 0);
        auto driver = connectedDriver(type);
        ASSERT_NE(driver, nullptr);
        EXPECT_FALSE(driver->CachIncome(10));
        driver->XOtchet();
        driver->ZOtchet();
        EXPECT_EQ(type == 1 ? shtrih.shiftOpened : atol.shiftOpened, true); // no Z report without paper
        EXPECT_EQ(registered(type), 2250);
        EXPECT_FALSE((type == 1 ? shtrih.tape : atol.tape).contains(QStringLiteral("СУТОЧНЫЙ ОТЧЕТ БЕЗ ГАШЕНИЯ")));
        EXPECT_FALSE(atol.tape.contains(QStringLiteral("X-ОТЧЕТ")));
    }
}

TEST_F(RefusalTest, DepartmentOutsideTheRegistersRangeIsRefused)
{
    const struct
    {
        int type;
        int department;
        int code;
    } cases[] = {{1, 17, ShtrihDevice::BadParameter},
                 {1, 0, ShtrihDevice::BadParameter},
                 {2, 31, AtolDevice::BadParameter},
                 {2, 0, AtolDevice::BadParameter},
                 {1, 16, 0},
                 {2, 30, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 department %2").arg(c.type).arg(c.department).toStdString());
        resetDevices();
        ASSERT_EQ(Sale(c.type, discountedSale(22.50, 1)), 0);
        Receipt back = discountedSale(0, 1);
        back.sum = 22.50;
        back.departments = {1, c.department};
        EXPECT_EQ(Return(c.type, back), c.code);
        EXPECT_EQ(lastError.code, c.code);
        EXPECT_FALSE(receiptOpen(c.type));
        EXPECT_EQ(registered(c.type), c.code == 0 ? 0 : 2250);
    }
}

TEST_F(RefusalTest, CancelWithNoOpenDocumentIsRefusedAndTheSaleGoesOn)
{
    auto shtrihDriver = connectedDriver(1);
    EXPECT_FALSE(shtrihDriver->CancelCheck());
    EXPECT_EQ(shtrihDriver->ErrorCode(), ShtrihDevice::NoDocument);
    auto atolDriver = connectedDriver(2);
    atolDriver->CancelCheck();
    EXPECT_EQ(atolDriver->ErrorCode(), AtolDevice::CheckClosed);
    EXPECT_EQ(atolDriver->ErrorCodeStr(), QStringLiteral("Чек закрыт - операция невозможна"));
    EXPECT_EQ(Sale(1, discountedSale(25, 1)), 0); // the caller's cancel before every sale
    EXPECT_EQ(Sale(2, discountedSale(25, 1)), 0);
}

TEST_F(RefusalTest, AtolDeviceIndexOutsideItsSettingsDoesNotConnect)
{
    atol.devicesSettings = QStringLiteral("Count=3\r\nPortNumber2=3\r\nBaudRate2=18\r\n");
    TAtolFR driver(30, QStringLiteral("Касса"), 0, false);
    ASSERT_TRUE(driver.DriverConnect(QStringLiteral("COM3"), 115200, 50)); // entry 2 kept by the driver
    atol.devicesSettings = QStringLiteral("Count=1\r\nPortNumber0=3\r\nBaudRate0=18\r\n");
    EXPECT_FALSE(driver.DriverConnect(QString(), 115200, 50)); // entry 2 no longer exists
    EXPECT_EQ(driver.ErrorCode(), AtolDevice::NoLink);
    atol.devicesSettings = QStringLiteral("PortNumber0=1\r\nBaudRate0=18\r\n"); // no Count: no entries
    EXPECT_EQ(connectedDriver(2), nullptr);
}

TEST_F(RefusalTest, AtolWaitAsksForTheStatusAtEveryPoll)
{
    atol.busyAfterPrint = 3;
    ASSERT_EQ(Sale(2, discountedSale(22.50, 1)), 0);
    const QStringList calls = callsFrom(atol.journal(), QStringLiteral("CloseCheck"));
    EXPECT_EQ(calls.mid(0, 5), QStringList({"CloseCheck", "GetStatus", "GetStatus", "GetStatus", "GetStatus"}));
    EXPECT_EQ(deviceTime.slept, 3 * 100 + 700);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A register stuck after it confirmed the close: the sale stands (it is in the
// fiscal memory, so a second print would register it twice) and the cashier is
// told once that the register did not finish.
TEST_F(RefusalTest, WaitLimitIsReportedOnceAndTheConfirmedReceiptStands)
{
    const ui::Message stuck{QStringLiteral("Ошибка"), ui::Icon::Warning, QStringLiteral("ККМ не закончила печать за 60 с. Проверьте бумагу и состояние ККМ."),
                            ui::buttons::Ok, ui::Button::NoButton};
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        resetDevices();
        messages.shown.clear();
        auto driver = connectedDriver(type);
        shtrih.advancedMode = atol.advancedMode = 2;
        const Receipt r = discountedSale(22.50, 1);
        EXPECT_EQ(driver->PrintCheck({}, r.names, r.prices, r.quantities, r.departments, r.footer, r.sum, r.paid, 1), 0);
        driver->WaitKKM();
        driver->XOtchet();
        EXPECT_EQ(messages.shown, QList<ui::Message>({stuck}));
        EXPECT_EQ(registered(type), 2250);
    }
}

TEST_F(RefusalTest, AtolReadsThatFailAnswerMinusOneOrNothing)
{
    ASSERT_EQ(Sale(2, discountedSale(25, 1)), 0);
    auto driver = connectedDriver(2);
    const struct
    {
        const char *what;
        std::function<double(TKPObject &)> read;
    } sums[] = {
        {"GetSumRegistration", [](TKPObject &d) { return d.GetSumRegistration(); }}, {"GetSumVozvrat", [](TKPObject &d) { return d.GetSumVozvrat(); }},
        {"GetCachIncomeSum", [](TKPObject &d) { return d.GetCachIncomeSum(); }},     {"GetCachOutcomeSum", [](TKPObject &d) { return d.GetCachOutcomeSum(); }},
        {"GetLastCheck", [](TKPObject &d) { return double(d.GetLastCheck()); }},     {"GetLastDoc", [](TKPObject &d) { return double(d.GetLastDoc()); }},
    };
    for (const auto &s : sums) {
        atol.injectFault({QStringLiteral("GetRegister"), 1, AtolDevice::BadParameter});
        EXPECT_DOUBLE_EQ(s.read(*driver), -1) << s.what;
        EXPECT_NE(s.read(*driver), -1) << s.what << " reads again once the register answers";
    }
    for (int n = 0; n < 5; ++n)
        atol.injectFault({QStringLiteral("GetRegister"), 1, AtolDevice::NoLink});
    EXPECT_EQ(driver->GetKKMNumber(), QString());
    EXPECT_EQ(driver->GetEKLZNumber(), QString());
    EXPECT_FALSE(driver->GetDateKKM().isValid());
    EXPECT_FALSE(driver->GetTimeKKM().isValid());
    EXPECT_FALSE(driver->SessionIsOpened());
    atol.clearFaults();
    for (int n = 0; n < 4; ++n)
        atol.injectFault({QStringLiteral("GetStatus"), 1, AtolDevice::NoLink});
    EXPECT_EQ(driver->GetStatus(), -1);
    EXPECT_EQ(driver->GetINNKKM(), QString());
    EXPECT_FALSE(driver->CheckPaperIsPresent());
    EXPECT_FALSE(driver->CheckIsOpen());
    EXPECT_EQ(driver->GetINNKKM(), QStringLiteral("7700000000"));
}

TEST_F(RefusalTest, ShtrihStatusReadsThatFailAnswerMinusOneOrNothing)
{
    auto driver = connectedDriver(1);
    shtrih.injectFault({QStringLiteral("GetECRStatus"), 1, ShtrihDevice::NoLink});
    EXPECT_EQ(driver->GetLastDoc(), -1);
    shtrih.injectFault({QStringLiteral("GetECRStatus"), 1, ShtrihDevice::NoLink});
    EXPECT_EQ(driver->GetKKMNumber(), QString());
    EXPECT_EQ(driver->GetKKMNumber(), QStringLiteral("0012345678"));
}

// 0.29 x 0.5 is 0.145: 0,15 on every line, in every total and in the register's sums.
TEST_F(RefusalTest, LineAmountsAreExact)
{
    Receipt r;
    r.names = {QStringLiteral("Пипетка")};
    r.prices = {0.29};
    r.quantities = {0.5};
    r.departments = {1};
    r.sum = r.paid = 0.15;
    const QString line = QStringLiteral("0,500 x 0,29 = 0,15");
    for (int type : {1, 2, 7, 8}) {
        SCOPED_TRACE(type);
        resetDevices();
        ASSERT_EQ(Sale(type, r), 0);
        const QStringList tape = type == 1 || type == 8 ? shtrih.tape : atol.tape;
        EXPECT_TRUE(tape.contains(type == 1 || type == 8 ? line.rightJustified(36) : line)) << tape.join('|').toStdString();
        if (type == 7 || type == 8) {
            EXPECT_TRUE(tape.contains(type == 8 ? QStringLiteral("@Итого: 0,15").leftJustified(19) : QStringLiteral("Итого: 0,15")))
                << tape.join('|').toStdString();
        }
    }
    resetDevices();
    ASSERT_EQ(Sale(2, r), 0);
    Receipt back = r;
    ASSERT_EQ(Return(2, back), 0); // the lines add up to the sum exactly: closed without change
    EXPECT_TRUE(atol.journal().calls().contains(QStringLiteral("CloseCheck")));
    EXPECT_FALSE(callsFrom(atol.journal(), QStringLiteral("Return")).contains(QStringLiteral("Delivery")));
    EXPECT_EQ(atol.shiftReturns, 15);
    resetDevices();
    ASSERT_EQ(Sale(1, r), 0);
    ASSERT_EQ(Return(1, back), 0);
    EXPECT_EQ(shtrih.reg(195), 15);
}
