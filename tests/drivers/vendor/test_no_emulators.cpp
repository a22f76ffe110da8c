#include "drivers/UKKMDriverFactory.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordingMessageService.h"
#include <gtest/gtest.h>

TEST(VendorDriversWithoutEmulators, CreationFailsWithItsMessageAndNothingElseHappens)
{
    ui::ScopedMessageFake messages;
    ui::setApplicationTitle(QStringLiteral("Квирон-Учет"));
    const QString shared = QStringLiteral("Не удалось создать объект общего драйвера ККМ!");
    const struct
    {
        int type;
        QString text;
    } cases[] = {{1, shared}, {2, shared}, {5, QStringLiteral("Не удалось создать объект для работы с принтером!")}, {7, shared}, {8, shared}};
    for (const auto &c : cases) {
        messages.shown.clear();
        auto driver = CreateKKMDriver(c.type, QStringLiteral("30"));
        ASSERT_NE(driver, nullptr);
        ASSERT_EQ(messages.shown.size(), 1) << c.type;
        EXPECT_EQ(messages.shown[0], (ui::Message{QStringLiteral("Квирон-Учет"), ui::Icon::Error, c.text, ui::buttons::Ok, ui::Button::NoButton}));
        EXPECT_FALSE(driver->DriverConnect(QStringLiteral("COM1"), 115200, 50));
        driver->CancelCheck();
        EXPECT_EQ(driver->PrintLine(QStringLiteral("x"), 0, false), 0);
        EXPECT_EQ(driver->GetKKMNumber(), QString());
        EXPECT_DOUBLE_EQ(driver->GetSumRegistration(), 0.0);
        driver->XOtchet();
        driver->ZOtchet();
        driver->WaitKKM();
        driver->EndWork();
        driver->DriverDisconnect();
        EXPECT_EQ(messages.shown.size(), 1) << c.type; // nothing else is shown
    }
}
