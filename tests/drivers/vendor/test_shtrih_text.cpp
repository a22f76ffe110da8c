/*
 * Checks the text-only Shtrih variant (type 8). A sale is printed as plain 36-column lines, headed
 * by the driver's organisation fields, and is not registered; a return still goes through the
 * fiscal path. printSale fills in the header fields and prints a discounted sale on a connected
 * driver. centred builds the expected centred lines.
 */
#include "tests/drivers/vendor/VendorFixture.h"

using namespace vendortest;
using automation::emulators::ShtrihDevice;

namespace {
const int ShtrihTextType = 8;

struct ShtrihTextTest : VendorTest
{
    // Returns PrintCheck's result. The prices are set to 10.50 and 3.00 so the item lines match
    // the expected tape.
    int printSale(const QString &checkNumber)
    {
        auto driver = connectedDriver(ShtrihTextType);
        driver->OrgName = QStringLiteral("ООО Аптека");
        driver->INN = QStringLiteral("7701234567");
        driver->PointAddress = QStringLiteral("ул. Ленина, 1");
        driver->CheckNumber = checkNumber;
        Receipt r = discountedSale(25, 1);
        r.prices = {10.50, 3.00};
        return driver->PrintCheck({}, r.names, r.prices, r.quantities, r.departments, r.footer, r.sum, r.paid, 1);
    }
};

// Adds one space on each side per round until the width is reached. When the gap is odd, the
// result ends one character over: 11 letters in 36 grow to 37.
QString centred(const QString &text, int width)
{
    QString s = text;
    while (s.size() < width)
        s = QLatin1Char(' ') + s + QLatin1Char(' ');
    return s;
}
}

TEST_F(ShtrihTextTest, SaleIsPrintedAsTextAndRegistersNothing)
{
    ASSERT_EQ(printSale(QStringLiteral("1042")), 0);
    // Bold lines are marked by @ and laid out in 18 columns, and four empty strings close the
    // tape.
    const QStringList expected = {QStringLiteral("@") + centred(QStringLiteral("ООО Аптека"), 18),
                                  centred(QStringLiteral("7701234567"), 36),
                                  centred(QStringLiteral("ул. Ленина, 1"), 36),
                                  centred(QStringLiteral("Чек продажи 1042 от 15.12.26 09:05"), 36),
                                  QStringLiteral("Анальгин таб. 500мг №10").leftJustified(36),
                                  QStringLiteral("2,000 x 10,50 = 21,00").rightJustified(36),
                                  QStringLiteral("Бинт стерильный 5м х 10см").leftJustified(36),
                                  QStringLiteral("0,500 x 3,00 = 1,50").rightJustified(36),
                                  QStringLiteral("Скидка 5%: 1,10").leftJustified(36),
                                  QStringLiteral("@") + QStringLiteral("Итого: 22,50").leftJustified(18),
                                  QString(),
                                  QString(),
                                  QString(),
                                  QString()};
    EXPECT_EQ(shtrih.tape, expected);
    // None of the fiscal receipt calls appear, so the shift's sales stay at zero.
    for (const char *fiscal : {"OpenCheck", "Sale", "CloseCheck"})
        EXPECT_FALSE(shtrih.journal().calls().contains(QString::fromLatin1(fiscal)));
    EXPECT_EQ(shtrih.netShiftSales(), 0);
}

TEST_F(ShtrihTextTest, EmptyCheckNumberLeavesTwoSpaces)
{
    ASSERT_EQ(printSale(QString()), 0);
    // With no check number, the two spaces that surround it remain.
    EXPECT_EQ(shtrih.tape[3].trimmed(), QStringLiteral("Чек продажи  от 15.12.26 09:05"));
}

TEST_F(ShtrihTextTest, AnswersTheFirstFailingLineAndStillPrintsTheRest)
{
    // The 3rd and 5th lines fail with different codes. PrintCheck returns the first code and keeps
    // printing, so 14 expected lines become 12.
    shtrih.injectFault({QStringLiteral("PrintString"), 3, ShtrihDevice::NoPaper});
    shtrih.injectFault({QStringLiteral("PrintString"), 5, ShtrihDevice::BadMode});
    EXPECT_EQ(printSale(QStringLiteral("7")), ShtrihDevice::NoPaper);
    EXPECT_EQ(shtrih.tape.size(), 12); // two lines lost, the rest printed
}

TEST_F(ShtrihTextTest, ReturnIsFiscal)
{
    // The sale is made on the fiscal type 1 driver so the type 8 return has a registered sale to
    // undo. Register 195 then holds 2250, as it does for a type 1 return.
    ASSERT_EQ(Sale(1, discountedSale(22.50, 1)), 0);
    Receipt back = discountedSale(0, 1);
    back.sum = 22.50;
    ASSERT_EQ(Return(ShtrihTextType, back), 0);
    EXPECT_EQ(shtrih.reg(195), 2250);
    EXPECT_EQ(shtrih.netShiftSales(), 0);
}
