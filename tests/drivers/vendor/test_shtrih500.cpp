#include "tests/drivers/vendor/VendorFixture.h"
#include "drivers/UShtrih500.h"

using namespace vendortest;
using automation::emulators::S500Device;

namespace {
const int S500Type = 5;
struct Shtrih500Test : VendorTest
{};
}

TEST_F(Shtrih500Test, ConnectsWithSpeedCodes)
{
    const struct
    {
        int speed;
        int code;
    } speeds[] = {{2400, 0}, {4800, 1}, {9600, 2}, {19200, 3}, {38400, 4}, {57600, 5}, {115200, 6}};
    for (const auto &s : speeds) {
        EXPECT_TRUE(makeDriver(S500Type)->DriverConnect(QStringLiteral("COM12"), s.speed, 70));
        EXPECT_EQ(s500.journal().lastWrite(QStringLiteral("BaudRate")).toInt(), s.code);
        EXPECT_EQ(s500.journal().lastWrite(QStringLiteral("ComNumber")).toInt(), 12);
        EXPECT_EQ(s500.journal().lastWrite(QStringLiteral("Timeout")).toInt(), 70);
    }
    s500.journal().clear();
    for (int speed : {1200, 14400})
        EXPECT_FALSE(makeDriver(S500Type)->DriverConnect(QStringLiteral("COM1"), speed, 50));
    EXPECT_TRUE(s500.journal().calls().isEmpty());
    s500.comNumber = 2;
    EXPECT_FALSE(makeDriver(S500Type)->DriverConnect(QStringLiteral("COM1"), 9600, 50));
}

TEST_F(Shtrih500Test, PrintLineChunksTrimAndPad)
{
    auto driver = connectedDriver(S500Type);
    EXPECT_EQ(driver->PrintLine(QStringLiteral("Я").repeated(30), 0, false), 0);
    EXPECT_EQ(driver->PrintLine(QStringLiteral("Ж").repeated(26) + QStringLiteral("  хвост "), 1, false), 0);
    EXPECT_EQ(driver->PrintLine(QStringLiteral("Ц").repeated(15), 2, true), 0);
    EXPECT_EQ(s500.tape,
              QStringList({QStringLiteral("Я").repeated(26), QStringLiteral("ЯЯЯЯ") + QString(22, ' '), QStringLiteral("Ж").repeated(26),
                           QString(21, ' ') + QStringLiteral("хвост"), QStringLiteral("@ ") + QStringLiteral("Ц").repeated(15) + QStringLiteral(" ")}));
    s500.paperPresent = false;
    EXPECT_EQ(driver->PrintLine(QStringLiteral("x"), 0, false), S500Device::NoPaper);
    EXPECT_EQ(driver->PrintLine(QString(), 0, false), S500Device::NoPaper); // the printer's last answer
}

TEST_F(Shtrih500Test, EndWorkFeedsSevenAndBeepsFour)
{
    auto driver = connectedDriver(S500Type);
    s500.journal().clear();
    driver->EndWork();
    EXPECT_EQ(s500.journal().calls(), QStringList({"FeedDocument", "Beep", "Beep", "Beep", "Beep"}));
    EXPECT_EQ(s500.journal().lastWrite(QStringLiteral("StringQuantity")).toInt(), 7);
    EXPECT_EQ(s500.beeps, 4);
}

TEST_F(Shtrih500Test, ReceiptsAreRefusedWithAMessage)
{
    EXPECT_EQ(Sale(S500Type, discountedSale(25, 1)), TShtrih500::NotPrinted);
    EXPECT_EQ(Return(S500Type, discountedSale(0, 1)), TShtrih500::NotPrinted);
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Квирон-Учет"));
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Принтер Штрих-500 не печатает кассовые чеки. Чек не напечатан."));
    EXPECT_TRUE(s500.tape.isEmpty());
    auto driver = connectedDriver(S500Type);
    EXPECT_EQ(driver->GetKKMNumber(), QString());
}
