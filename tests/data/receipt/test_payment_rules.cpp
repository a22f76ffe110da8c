/*
 * Checks payment rules that need no database or device. These cover the pay-type buttons and menu
 * entries a band gets from its button names, two flags and the type list, the amount paid for a
 * type and typed cash, the change text, the receipt footer lines, and the memo of a printed
 * receipt number. Each test calls one function with fixed inputs and compares the result.
 */
#include "data/receipt/PayTypeButtons.h"
#include "data/receipt/PaymentRules.h"
#include "data/receipt/PrintedReceipt.h"

#include <gtest/gtest.h>

namespace {

// Pay types written as name=id. A button whose name matches one of them takes that id as its tag.
const QStringList kTypes = {"Наличными=1", "Безналом=2", "Списание=3", "Отгрузка=4"};

TEST(PayTypeBand, ButtonsByRightsAndSettings)
{
    // Two named buttons and two empty slots; the types left off the buttons, ids 3 and 4, go to
    // the menu.
    const auto band = receipt::buildPayTypeBand({"Наличными", "Безналом", "", ""}, true, false, kTypes);
    EXPECT_EQ(band.panelWidth, 112);
    EXPECT_FALSE(band.noKKMVisible);
    EXPECT_TRUE(band.buttons[0].visible);
    EXPECT_EQ(band.buttons[0].tag, 1);
    EXPECT_EQ(band.buttons[1].tag, 2);
    EXPECT_FALSE(band.buttons[2].visible);
    EXPECT_FALSE(band.buttons[2].tag.has_value());
    ASSERT_EQ(band.menu.size(), 2);
    EXPECT_EQ(band.menu[0].caption, "Списание");
    EXPECT_EQ(band.menu[1].id, 4);
}

TEST(PayTypeBand, WidthsAndMissingNames)
{
    struct Case
    {
        bool with, without;
        int width;
        int visibleButtons;
    };
    // Panel widths are 182 with both flags, 72 with only the second, and 2 with neither. The
    // buttons are visible only when the first flag is set.
    const Case cases[] = {{true, true, 182, 2}, {false, true, 72, 0}, {false, false, 2, 0}};
    for (const Case &c : cases) {
        const auto band = receipt::buildPayTypeBand({"Наличными", "Безналом", "", ""}, c.with, c.without, kTypes);
        EXPECT_EQ(band.panelWidth, c.width);
        EXPECT_EQ(band.noKKMVisible, c.without);
        EXPECT_EQ(int(band.buttons[0].visible) + int(band.buttons[1].visible), c.visibleButtons);
    }
    // A name that is not among the types gets tag 0, and all four types stay in the menu.
    const auto unknown = receipt::buildPayTypeBand({"Бартер", "", "", ""}, true, false, kTypes);
    EXPECT_EQ(unknown.buttons[0].tag, 0);
    EXPECT_EQ(unknown.menu.size(), 4);
}

TEST(Payment, AmountPaidByTypeAndCash)
{
    struct Case
    {
        int type;
        const char *cash;
        Kopecks sum;
        Kopecks paid;
    };
    // For type 1, cash above the sum is paid in full, and a comma is read as the decimal mark, so
    // 1000,5 gives 100050. Empty, lower or unreadable cash pays the sum, and other types ignore
    // the cash.
    const Case cases[] = {
        {1, "", 85050, 85050},         {1, "1000", 85050, 100000}, {1, "500", 85050, 85050},  {1, "абв", 85050, 85050},
        {1, "1000,5", 100000, 100050}, {2, "1000", 85050, 85050},  {0, "1000", 85050, 85050}, {4, "", 100, 100},
    };
    for (const Case &c : cases)
        EXPECT_EQ(receipt::amountPaid(c.type, QString::fromUtf8(c.cash), c.sum), c.paid) << c.type << " " << c.cash;
}

TEST(Payment, Change)
{
    // Change is cash minus the sum: 500.00 − 123.40 gives 376,60. Cash below or equal to the sum
    // gives an empty text.
    EXPECT_EQ(receipt::changeText("500", 12340), "376,60");
    EXPECT_EQ(receipt::changeText("100", 12340), "");
    EXPECT_EQ(receipt::changeText("123.40", 12340), "");
    EXPECT_EQ(receipt::changeText("x", 0), "");
}

TEST(Payment, FooterLines)
{
    EXPECT_EQ(receipt::receiptFooter(10, 1250, "Иванова"),
              (QStringList{"Процент скидки -   10.00", "Сумма скидки       12.50 руб.", "Фармацевт _________ Иванова"}));
    // With no discount, only the last of the three lines remains.
    EXPECT_EQ(receipt::receiptFooter(0, 0, "Иванова"), QStringList{"Фармацевт _________ Иванова"});
}

TEST(PrintedReceipt, RememberedUntilClosed)
{
    PrintedReceiptMemo memo;
    // printedNumber answers only for the receipt that was remembered, and forget clears the entry.
    EXPECT_FALSE(memo.printedNumber(5));
    memo.remember(5, "123");
    EXPECT_EQ(memo.printedNumber(5), QString("123"));
    EXPECT_FALSE(memo.printedNumber(6));
    EXPECT_TRUE(memo.hasEntry());
    memo.forget();
    EXPECT_FALSE(memo.hasEntry());
}

} // namespace
