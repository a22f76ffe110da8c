/*
 * Checks the stock rules without a database: the quantity a pick or an entry takes from a free
 * balance, and whether an expiry date is near enough to show red for the chosen warning period. It
 * also checks when a fasovka may be set and which answers parse, and that LongTaskGuard lets only
 * one holder acquire at a time.
 */
#include "platform/sys/LongTaskGuard.h"
#include "data/stock/StockRules.h"
#include <QVariant>
#include <gtest/gtest.h>

TEST(PickQuantity, BalanceUpToOnePackElseOne)
{
    // A pick takes one pack, or the whole balance when it is below one; an entry always takes one;
    // a balance of zero or less gives neither.
    const struct
    {
        double balance;
        std::optional<double> pick, enter;
    } cases[] = {
        {5, 1.0, 1.0},
        {1, 1.0, 1.0},
        {0.5, 0.5, 1.0},
        {0, std::nullopt, std::nullopt}, // nothing free: no receipt line
        {-2, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(stock::pickQuantity(c.balance), c.pick) << c.balance;
        EXPECT_EQ(stock::enterQuantity(c.balance), c.enter) << c.balance;
    }
}

TEST(ExpiryColour, NearOrPastIsRed)
{
    const QDateTime now(QDate(2024, 6, 15), QTime(12, 0));
    const int sixMonths = 5; // index of "6 месяцев"
    const struct
    {
        QDate gdate;
        int choice;
        bool red;
    } cases[] = {
        {now.date().addMonths(5), sixMonths, true},
        {now.date().addMonths(6), sixMonths, true}, // 5.99 average months
        {now.date().addMonths(7), sixMonths, false},
        {now.date().addMonths(3), 0, false}, // "1 месяц": up to 2 months
        {now.date().addMonths(1), 0, true},
        {now.date().addDays(-1), 0, true},
        {now.date().addYears(-3), sixMonths, true}, // long expired is still red
        {QDate(), sixMonths, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stock::isExpiryNear(now, c.gdate, c.choice), c.red) << c.gdate.toString().toStdString();
    // monthsBetween counts a date a year back as a positive 12.
    EXPECT_EQ(stock::monthsBetween(now, now.date().addYears(-1)), 12);
}

TEST(Fasovka, RefusedWhenSetAndWholeAnswersOnly)
{
    // A fasovka may still be set while it is unset, 0 or 1; a set value such as 12 refuses it.
    EXPECT_TRUE(stock::canSetFasovka(QVariant()));
    EXPECT_TRUE(stock::canSetFasovka(0));
    EXPECT_TRUE(stock::canSetFasovka(1));
    EXPECT_FALSE(stock::canSetFasovka(12));

    EXPECT_EQ(stock::parseFasovka("10"), 10);
    EXPECT_EQ(stock::parseFasovka("0"), std::nullopt);
    EXPECT_EQ(stock::parseFasovka("-3"), std::nullopt);
    EXPECT_EQ(stock::parseFasovka("2,5"), std::nullopt);
    EXPECT_EQ(stock::parseFasovka("abc"), std::nullopt);
}

TEST(LongTaskGuard, SecondTaskIsRefusedUntilTheFirstEnds)
{
    EXPECT_FALSE(LongTaskGuard::isRunning());
    {
        LongTaskGuard first;
        EXPECT_TRUE(first.acquired());
        LongTaskGuard second;
        EXPECT_FALSE(second.acquired());
        EXPECT_TRUE(LongTaskGuard::isRunning());
    }
    EXPECT_FALSE(LongTaskGuard::isRunning());
    LongTaskGuard again;
    EXPECT_TRUE(again.acquired());
}
