/*
 * Tests TNoneKKM, the register driver with no device. Its register number is the disk identifier's
 * digits reversed. A receipt is shown as one message box, which ui::ScopedMessageFake records.
 * Sales, returns and cash movements are kept as running totals, and status queries get fixed
 * answers. A static initialiser sets the disk identifier to 1230 and the computer name before the
 * environment is first read, so each expectation below rests on those two values.
 */
#include "drivers/UDiskRegisterNumber.h"
#include "drivers/UKKMDriverFactory.h"
#include "drivers/UNoneKKM.h"

#include "platform/sys/Environment.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordingMessageService.h"

#include <gtest/gtest.h>

namespace {
// Set before anything reads the environment (the overrides are read once).
const bool environmentSet = qputenv("KVIRON_DISK_ID", "1230") && qputenv("KVIRON_COMPUTER_NAME", "APTEKA-KASSA-1");
}

TEST(RegisterNumber, IsTheDiskIdentifierReversed)
{
    const struct
    {
        std::optional<qint64> diskId;
        const char *number;
    } cases[] = {{1230, "321"}, {123456789, "987654321"}, {1000, "1"}, {7, "7"}, {0, ""}, {-15, ""}, {std::nullopt, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(kkm::registerNumberFromDiskId(c.diskId), c.number) << c.diskId.value_or(-999);
}

// The injected identifier 1230 gives "321" without any connection being made.
TEST(TestRegister, TakesItsNumberFromTheInjectedDiskIdentifier) { EXPECT_EQ(TNoneKKM(30, "Касса", 0, false).GetKKMNumber(), "321"); }

TEST(TestRegister, ReadsItsNumberOncePerConnection)
{
    // The overrides are read once per process; change the disk identifier under the driver.
    auto &env = const_cast<sys::Environment &>(sys::Environment::current());
    // The original override is kept so later tests in the process see it again.
    const std::optional<QString> saved = env.diskId;
    TNoneKKM kkm(30, "Касса", 0, false);
    ASSERT_TRUE(kkm.DriverConnect("COM1", 115200, 50));
    EXPECT_EQ(kkm.GetKKMNumber(), "321");
    env.diskId = QStringLiteral("4560");
    // Still "321": the number is read at connect time, not on each call.
    EXPECT_EQ(kkm.GetKKMNumber(), "321");
    ASSERT_TRUE(kkm.DriverDisconnect());
    ASSERT_TRUE(kkm.DriverConnect("COM1", 115200, 50));
    // Only a fresh connection picks up 4560, reversed to "654".
    EXPECT_EQ(kkm.GetKKMNumber(), "654");
    env.diskId = saved;
}

TEST(TestRegister, ShowsASaleWithDiscountAsAMessage)
{
    ui::ScopedMessageFake messages;
    // Factory type 0 must give the no-device driver, or the message checks below would not apply.
    const auto kkm = CreateKKMDriver(0, "30");
    ASSERT_NE(dynamic_cast<TNoneKKM *>(kkm.get()), nullptr);
    ASSERT_TRUE(kkm->DriverConnect("COM1", 115200, 50));
    // prices with the discount applied; the total is 24.00 after discount
    EXPECT_EQ(
        kkm->PrintCheck("30", {"Аспирин таб. №10", "Бинт стерильный"}, {10.50, 3.00}, {2, 1}, {1, 1}, {"Скидка 5%", "Спасибо за покупку!"}, 24.00, 50.00, 1),
        0);
    ASSERT_EQ(messages.shown.size(), 1);
    const ui::Message &box = messages.shown[0];
    EXPECT_EQ(box.caption, ui::applicationTitle());
    EXPECT_EQ(box.icon, ui::Icon::None);
    EXPECT_EQ(box.buttons, ui::buttons::Ok);
    // Each line shows price x quantity = amount, with two and three decimals and a comma
    // separator; the footer follows, then a rule and the goods total. The payment line shows 24
    // (the sum), not the 50.00 paid, and drops trailing zeros.
    EXPECT_EQ(box.text, "Чек:\r\n"
                        "Аспирин таб. №10\r\n"
                        "10,50 x 2,000 = 21,00\r\n"
                        "Бинт стерильный\r\n"
                        "3,00 x 1,000 = 3,00\r\n"
                        "Скидка 5%\r\n"
                        "Спасибо за покупку!\r\n"
                        "================\r\n"
                        "Товаров на сумму - 24,00\r\n"
                        "Оплата на сумму 24");
    // Check and document counters start at 0, so the first receipt makes both 1.
    EXPECT_EQ(kkm->GetLastCheck(), 1);
    EXPECT_EQ(kkm->GetLastDoc(), 1);
    EXPECT_DOUBLE_EQ(kkm->GetSumRegistration(), 24.0);
}

TEST(TestRegister, ReceiptWithoutLinesAndFractionalPayment)
{
    ui::ScopedMessageFake messages;
    TNoneKKM kkm(30, "Касса", 0, false);
    EXPECT_EQ(kkm.PrintCheck("", {}, {}, {}, {}, {"Подвал"}, 12.5, 12.5, 1), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    // With no lines the goods total is 0,00 even though the sum is 12.5, which the payment line
    // shows as 12,5.
    EXPECT_EQ(messages.shown[0].text, "Чек:\r\nПодвал\r\n================\r\nТоваров на сумму - 0,00\r\nОплата на сумму 12,5");
}

TEST(TestRegister, KeepsATotalOfReceiptsReturnsAndCashUntilTheNextDriver)
{
    ui::ScopedMessageFake messages;
    TNoneKKM kkm(30, "Касса", 0, false);
    kkm.PrintCheck("", {"А"}, {0.29}, {3}, {1}, {}, 0.87, 1, 1);
    EXPECT_EQ(kkm.PrintReturnCheck("", {"А"}, {0.29}, {1}, {1}, 0.29, 1), 0);
    EXPECT_TRUE(kkm.CachIncome(100.10));
    EXPECT_TRUE(kkm.CachOutcome(50.05));
    // Trace: a sale of 0.29 x 3 = 0.87, less a return of 0.29, gives 0.58; plus 100.10 and less
    // 50.05 gives 50.63. The cash in the register follows the same path.
    EXPECT_DOUBLE_EQ(kkm.GetSumRegistration(), 50.63);
    EXPECT_DOUBLE_EQ(kkm.GetNalInKKM(), 50.63);
    EXPECT_EQ(messages.shown.size(), 1); // the return shows nothing

    TNoneKKM next(30, "Касса", 0, false);
    // Building a second driver zeroed the totals read through the first, so the totals are shared
    // by all instances, not kept in each one.
    EXPECT_DOUBLE_EQ(kkm.GetSumRegistration(), 0.0);
    EXPECT_EQ(kkm.GetLastCheck(), 0);
    EXPECT_EQ(next.GetLastDoc(), 0);
}

TEST(TestRegister, AnswersItsQueriesWithFixedValues)
{
    TNoneKKM kkm(30, "Касса", 0, false);
    EXPECT_TRUE(kkm.DriverDisconnect());
    EXPECT_EQ(kkm.GetStatus(), 0);
    EXPECT_EQ(kkm.GetStatusStr(), "Открытая смена");
    EXPECT_EQ(kkm.ErrorCode(), 0);
    EXPECT_EQ(kkm.ErrorCodeStr(), "Нет ошибок");
    EXPECT_EQ(kkm.GetNameKKM(), "APTEKA-KASSA-1");
    EXPECT_EQ(kkm.GetNameOp(), "Администратор");
    EXPECT_EQ(kkm.GetINNKKM(), "000000000000");
    EXPECT_EQ(kkm.GetEKLZNumber(), "");
    EXPECT_EQ(kkm.GetSmenaSumm(), 0.0);
    EXPECT_EQ(kkm.GetSumVozvrat(), 0.0);
    EXPECT_EQ(kkm.PrintLine("строка", 0, false), 0);
    EXPECT_TRUE(kkm.CancelCheck());
    EXPECT_FALSE(kkm.Check24());
    EXPECT_FALSE(kkm.CheckIsOpen());
    EXPECT_FALSE(kkm.CheckEKLZ());
    EXPECT_TRUE(kkm.CheckNoFiscalWork());
    EXPECT_TRUE(kkm.SessionIsOpened());
    EXPECT_TRUE(kkm.CheckPaperIsPresent());
    EXPECT_TRUE(kkm.ControlPaperIsPresent());
    EXPECT_EQ(kkm.GetDateKKM().time(), QTime(0, 0));
    // Each of the 16 departments ends in '\n', so splitting gives 17 parts, the last of them
    // empty.
    const QStringList departments = kkm.GetListDepartments().split('\n');
    ASSERT_EQ(departments.size(), 17);
    EXPECT_EQ(departments[0], "1=Отдел №1");
    EXPECT_EQ(departments[15], "16=Отдел №16");
    EXPECT_EQ(departments[16], "");
}

// 0.29 x 0.5 = 0.145: the line, the goods total and the payment all show 0,15.
TEST(TestRegister, LineAmountsRoundHalfAwayFromZero)
{
    ui::ScopedMessageFake messages;
    TNoneKKM kkm(30, "Касса", 0, false);
    // 0.29 x 0.5 = 0.145 must show as 0,15 on the line and in both totals, even though 0.145 has
    // no exact binary form.
    EXPECT_EQ(kkm.PrintCheck("", {"Пипетка"}, {0.29}, {0.5}, {1}, {}, 0.15, 0.15, 1), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "Чек:\r\nПипетка\r\n0,29 x 0,500 = 0,15\r\n================\r\n"
                                      "Товаров на сумму - 0,15\r\nОплата на сумму 0,15");
    EXPECT_DOUBLE_EQ(kkm.GetSumRegistration(), 0.15);
    EXPECT_EQ(kkm.PrintReturnCheck("", {"Пипетка"}, {0.29}, {0.5}, {1}, 0.15, 1), 0);
    // Returning the same half quantity takes the registration total back to exactly zero.
    EXPECT_DOUBLE_EQ(kkm.GetSumRegistration(), 0.0);
}
