/*
 * Checks the driver factory and the base driver. Each register type from 0 to 8 yields its own
 * class and other types yield none. Operator password text is read as a number with a fallback,
 * and the base class answers unsupported calls with neutral values.
 */
#include "drivers/UFilePrint.h"
#include "drivers/UKKMDriverFactory.h"
#include "drivers/UNoneKKM.h"
#include "drivers/UStarESC.h"

// [slot: Shtrih-M, ATOL, Shtrih-500 driver headers]
#include "drivers/UAtol.h"
#include "drivers/UAtolNoEKLZ.h"
#include "drivers/UShtrih500.h"
#include "drivers/UShtrihFR.h"
#include "drivers/UShtrihFRNoEKLZ.h"

// [slot: Windows printer header]
#include "drivers/UWindowsPrinter.h"

#include <gtest/gtest.h>

#include <typeinfo>

TEST(KKMFactory, MapsEveryRegisterTypeToItsClass)
{
    const struct
    {
        int type;
        const std::type_info *driver; // null: no driver
    } cases[] = {
        {-1, nullptr},
        // 0
        {0, &typeid(TNoneKKM)},
        // 1: Shtrih-M
        {1, &typeid(TShtrihFR)},
        // 2: ATOL
        {2, &typeid(TAtolFR)},
        // 3: Windows printer
        {3, &typeid(TWindowsPrinter)},
        // 4
        {4, &typeid(TStarESC)},
        // 5: Shtrih-500
        {5, &typeid(TShtrih500)},
        // 6
        {6, &typeid(TFilePrint)},
        // 7: ATOL without EKLZ
        {7, &typeid(TAtolFRNoEKLZ)},
        // 8: Shtrih without EKLZ
        {8, &typeid(TShtrihFRNoEKLZ)},
        // outside the table
        {9, nullptr},
        {100, nullptr},
    };
    for (const auto &c : cases) {
        const auto driver = CreateKKMDriver(c.type, "30");
        // The class table and the factory must agree on which types have a driver.
        EXPECT_EQ(kkm::driverClass(c.type) != nullptr, c.driver != nullptr) << c.type;
        // typeid on the dereferenced pointer gives the created object's dynamic type, so a type
        // mapped to the wrong subclass fails.
        if (!c.driver)
            EXPECT_EQ(driver, nullptr) << c.type;
        else if (driver)
            EXPECT_EQ(typeid(*driver), *c.driver) << c.type;
        else
            ADD_FAILURE() << "no driver for type " << c.type;
    }
}

TEST(KKMFactory, PasswordTextThatIsNoNumberGivesTheDefault)
{
    const struct
    {
        const char *text;
        int password;
    } cases[] = {{"30", 30}, {" 1 ", 1}, {"0", 0}, {"", DefaultOperatorPassword}, {"пароль", DefaultOperatorPassword}, {"12a", DefaultOperatorPassword}};
    // Text is trimmed and must be a whole integer. Anything else, the empty string included, gives
    // DefaultOperatorPassword.
    for (const auto &c : cases)
        EXPECT_EQ(kkm::operatorPassword(QString::fromUtf8(c.text)), c.password) << c.text;
}

TEST(KKMInterface, UnsupportedOperationsAnswerNeutralValues)
{
    // The base class can be created on its own: connecting fails, queries give zero, empty or
    // invalid values, and printing returns 0.
    TKPObject none(30, "Касса", 0, false);
    EXPECT_FALSE(none.DriverConnect("COM1", 9600, 50));
    EXPECT_FALSE(none.DriverDisconnect());
    EXPECT_EQ(none.GetStatus(), 0);
    EXPECT_EQ(none.GetStatusStr(), "");
    EXPECT_EQ(none.ErrorCode(), 0);
    EXPECT_EQ(none.GetLastCheck(), 0);
    EXPECT_FALSE(none.GetTimeKKM().isValid());
    EXPECT_EQ(none.GetSumRegistration(), 0.0);
    EXPECT_EQ(none.GetKKMNumber(), "");
    EXPECT_EQ(none.PrintLine("x", 0, false), 0);
    EXPECT_EQ(none.PrintCheck("", {"x"}, {1}, {1}, {1}, {}, 1, 1, 1), 0);
    EXPECT_EQ(none.PrintReturnCheck("", {"x"}, {1}, {1}, {1}, 1, 1), 0);
    EXPECT_FALSE(none.CancelCheck());
    EXPECT_FALSE(none.CachIncome(1));
    EXPECT_FALSE(none.Check24());
    EXPECT_FALSE(none.CheckPaperIsPresent());
    none.ShowProperties();
    none.EndWork();
}
