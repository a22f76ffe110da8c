/*
 * Tests the Atol text driver (factory type 7, TAtolFRNoEKLZ). It prints receipts and report titles
 * as plain lines on the emulated Atol device, with no fiscal registration. printSale connects,
 * sets the organisation, address and check number, then prints. Each test compares the printed
 * tape and checks that no fiscal calls were made.
 */
#include "tests/drivers/vendor/VendorFixture.h"
#include "drivers/UAtolNoEKLZ.h"

using namespace vendortest;
using automation::emulators::AtolDevice;

namespace {
const int AtolTextType = 7;

struct AtolTextTest : VendorTest
{
    int printSale(const Receipt &r)
    {
        auto driver = connectedDriver(AtolTextType);
        driver->OrgName = QStringLiteral("ООО Аптека");
        driver->PointAddress = QStringLiteral("ул. Ленина, 1");
        driver->CheckNumber = QStringLiteral("55");
        return driver->PrintCheck({}, r.names, r.prices, r.quantities, r.departments, r.footer, r.sum, r.paid, r.payType);
    }
};
}

TEST_F(AtolTextTest, SaleIsPrintedAsTextWithTheSumOfItsLines)
{
    Receipt r = discountedSale(30, 2);
    r.quantities = {2, 1};
    // The total printed is 21.00 + 3.00 = 24.00 from the lines, not this sum.
    r.sum = 99.99; // not what is printed
    ASSERT_EQ(printSale(r), 0);
    // The header's date and time come from the UI clock at 09:05, not the device clock. The
    // receipt ends with three blank lines.
    EXPECT_EQ(atol.tape, QStringList({"ООО Аптека", "", "ул. Ленина, 1", "Чек продажи 55 от 15.12.26 09:05", "Анальгин таб. 500мг №10", "2,000 x 10,50 = 21,00",
                                      "Бинт стерильный 5м х 10см", "1,000 x 3,00 = 3,00", "Скидка 5%: 1,10", "", "Итого: 24,00", "", "", ""}));
    for (const char *fiscal : {"SetMode", "Registration", "CloseCheck", "Delivery"})
        EXPECT_EQ(atol.journal().calls().count(QString::fromLatin1(fiscal)), fiscal[0] == 'S' ? 2 : 0);
    EXPECT_EQ(atol.shiftSales, 0);
}

TEST_F(AtolTextTest, FirstFailingLineIsTheResult)
{
    atol.injectFault({QStringLiteral("PrintString"), 6, AtolDevice::NoPaper});
    atol.injectFault({QStringLiteral("PrintString"), 8, AtolDevice::BadMode});
    EXPECT_EQ(printSale(discountedSale(25, 1)), AtolDevice::NoPaper);
    // Printing goes on past failed lines: 14 lines less the two that failed leaves 12 on the tape,
    // and the first failure is the result.
    EXPECT_EQ(atol.tape.size(), 12);

    auto driver = connectedDriver(AtolTextType);
    atol.injectFault({QStringLiteral("PrintString"), 2, AtolDevice::NoPaper});
    const Receipt r = discountedSale(0, 1);
    EXPECT_EQ(driver->PrintReturnCheck({}, r.names, r.prices, r.quantities, r.departments, r.sum, 1), AtolDevice::NoPaper);
}

TEST_F(AtolTextTest, ReturnPrintsTitleAndNames)
{
    auto driver = connectedDriver(AtolTextType);
    atol.journal().clear();
    const Receipt r = discountedSale(0, 1);
    EXPECT_EQ(driver->PrintReturnCheck({}, r.names, r.prices, r.quantities, r.departments, r.sum, 1), 0);
    // A return prints its title and the names only, with no amounts, then three blank lines.
    EXPECT_EQ(atol.tape, QStringList({"Возвратный чек", "Анальгин таб. 500мг №10", "Бинт стерильный 5м х 10см", "", "", ""}));
    for (const auto &entry : atol.journal().entries())
        EXPECT_NE(entry.member, QStringLiteral("DeviceEnabled")); // the connect enabled it
    EXPECT_EQ(atol.shiftReturns, 0);
}

TEST_F(AtolTextTest, ReportsAreTitlesAndTestModeSkipsXAndZ)
{
    Report(AtolTextType, 'X');
    Report(AtolTextType, 'Z');
    Report(AtolTextType, 'S');
    // Each report is its title and three blank lines; the device's Report is never called.
    EXPECT_EQ(atol.tape, QStringList({"X-отчет", "", "", "", "Z-отчет", "", "", "", "Отчет по секциям", "", "", ""}));
    EXPECT_FALSE(atol.journal().calls().contains(QStringLiteral("Report")));

    atol.tape.clear();
    TAtolFRNoEKLZ testMode(30, QStringLiteral("Касса"), 0, true);
    ASSERT_TRUE(testMode.DriverConnect(QStringLiteral("COM1"), 115200, 50));
    testMode.XOtchet();
    testMode.ZOtchet();
    testMode.SectionOtchet();
    // In test mode the X and Z reports print nothing; only the section report is printed.
    EXPECT_EQ(atol.tape, QStringList({"Отчет по секциям", "", "", ""}));
    EXPECT_EQ(testMode.GetEKLZNumber(), QString());
}
