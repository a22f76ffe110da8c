/*
 * Tests for the receipt rules: how a typed quantity is normalised against pack parts and free
 * balance, how a portion is printed, when a negative balance blocks a receipt, how discount
 * buttons are built and chosen, money and quantity conversion, and receipt totals. The quantity
 * cases are table-driven through a parameterised fixture; the other tests loop over small local
 * tables or check values directly.
 */
#include "data/receipt/DiscountButtons.h"
#include "data/receipt/QuantityRule.h"
#include "data/receipt/ReceiptNumbers.h"
#include "data/receipt/ReceiptTotals.h"
#include "platform/db/Decimal.h"

#include <gtest/gtest.h>

namespace {

// Expected and actual quantities both go through qtyOf, so the cases can be written in packs;
// qtyOf turns 2.5 into 25000, so one pack is 10000.
Qty q(double packs) { return qtyOf(packs); }

struct RuleCase
{
    const char *name;
    double before;
    int fasovka;
    double typed;
    double balance;
    std::optional<double> packs; // none: refused, old value kept
    // Empty means the unit count is not checked, only the packs.
    std::optional<int> units;
};

class QuantityRuleTable : public ::testing::TestWithParam<RuleCase>
{};

TEST_P(QuantityRuleTable, NormalisesTheTypedQuantity)
{
    const RuleCase &c = GetParam();
    // A line carries a unit count only when a pack splits into more than one part; for 1 it gets
    // nullopt.
    const LineQuantity before{q(c.before), c.fasovka, c.fasovka > 1 ? std::optional<int>(c.fasovka) : std::nullopt};
    const auto after = receipt::applyQuantityRule(before, q(c.typed), q(c.balance));
    // Refusal must match first, so a refused case never reads the packs of an empty result.
    ASSERT_EQ(after.has_value(), c.packs.has_value());
    if (!after)
        return;
    EXPECT_EQ(after->packs, q(*c.packs));
    if (c.units) {
        EXPECT_EQ(after->units, c.units);
    }
}

// IncreaseCappedAtFreeBalance: from 2 packs, typing 5 with 1 free gives 2 + 1 = 3. Decreases pass
// even at zero or negative balance. With 10 parts, 0.25 gives 0.2 and 0.35 gives 0.4, each
// rounding half to the even part.
INSTANTIATE_TEST_SUITE_P(Cases, QuantityRuleTable,
                         ::testing::Values(RuleCase{"IncreaseCappedAtFreeBalance", 2, 1, 5, 1, 3, {}}, RuleCase{"DecreaseTakenUnchanged", 3, 1, 1, 0, 1, {}},
                                           RuleCase{"WholePackFractionDropped", 1, 1, 2.5, 10, 2, {}},
                                           RuleCase{"PartsRoundHalfToEven", 1, 10, 0.25, 10, 0.2, 2},
                                           RuleCase{"PartsRoundHalfToEvenUp", 1, 10, 0.35, 10, 0.4, 4}, RuleCase{"PartsOfThree", 1, 3, 0.3333, 10, 0.3333, 1},
                                           RuleCase{"UnitsFollowWholePacks", 1.5, 10, 2, 10, 2, 20},
                                           RuleCase{"NegativeBalanceLowersUnchanged", 3, 1, 3, -1, 2, {}},
                                           RuleCase{"ZeroRefused", 2, 1, 0, 5, std::nullopt, {}}, RuleCase{"BelowZeroRefused", 2, 1, -1, 5, std::nullopt, {}},
                                           RuleCase{"FractionCutToZeroRefused", 1, 1, 0.5, 5, std::nullopt, {}},
                                           RuleCase{"NegativeBalanceToZeroRefused", 1, 1, 1, -1, std::nullopt, {}}),
                         [](const auto &info) { return std::string(info.param.name); });

// Whole packs come first, then parts over the pack size, with a trailing space; for 1.5 of 10 that
// is "1 5/10 ". Pack sizes 1 and 0 print nothing.
TEST(PortionText, ShowsWholePacksAndUnits)
{
    struct Case
    {
        double packs;
        int fasovka;
        const char *text;
    };
    const Case cases[] = {
        {1.5, 10, "1 5/10 "}, {0.3, 10, "3/10 "}, {2, 10, "2 "}, {3, 1, ""}, {0.5, 0, ""}, {0.3333, 3, "1/3 "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(receipt::portionText(q(c.packs), c.fasovka), QString::fromUtf8(c.text)) << c.packs << "/" << c.fasovka;
}

// minimumBalance(4) is -0.125, half of one part, so -0.125 passes and -0.2 is refused. With pack
// size 1, even -0.0001 is refused.
TEST(NegativeBalance, GuardsByPackSize)
{
    struct Case
    {
        double balance;
        int fasovka;
        bool refused;
    };
    const Case cases[] = {
        {-0.1, 4, false}, {-0.125, 4, false}, {-0.2, 4, true}, {-0.0001, 1, true}, {0, 1, false}, {0, 0, false},
    };
    // Each entry pairs a balance with its own minimum; an empty list never counts as negative.
    for (const Case &c : cases)
        EXPECT_EQ(receipt::hasNegativeBalance({{q(c.balance), receipt::minimumBalance(c.fasovka)}}), c.refused) << c.balance << "/" << c.fasovka;
    EXPECT_EQ(receipt::minimumBalance(4), q(-0.125));
    EXPECT_EQ(receipt::minimumBalance(3), q(-0.1667));
    EXPECT_FALSE(receipt::hasNegativeBalance({}));
}

TEST(DiscountButtons, CaptionsRoundAndTagsCut)
{
    // The caption rounds the percent (7.5 shows "8%"), while the tag keeps hundredths (750), so
    // 7.5 and 7.3 stay apart.
    const auto buttons = receipt::discountButtonsOf({{5}, {10}, {7.5}, {7.3}});
    ASSERT_EQ(buttons.size(), 4);
    EXPECT_EQ(buttons[0].caption, "5%");
    EXPECT_EQ(buttons[0].tag, 500);
    EXPECT_EQ(buttons[1].caption, "10%");
    EXPECT_EQ(buttons[1].tag, 1000);
    EXPECT_EQ(buttons[2].caption, "8%");
    EXPECT_EQ(buttons[2].tag, 750);
    EXPECT_EQ(buttons[3].tag, 730);
}

TEST(DiscountButtons, PressedButtonForPercent)
{
    const auto buttons = receipt::discountButtonsOf({{5}, {10}});
    // A percent that matches a button presses it, 0 releases every button, and any other percent
    // leaves the pressed tag as it was.
    EXPECT_EQ(receipt::pressedDiscountTag(buttons, 10, 0), 1000);
    EXPECT_EQ(receipt::pressedDiscountTag(buttons, 0, 500), 0);
    EXPECT_EQ(receipt::pressedDiscountTag(buttons, 7, 500), 500); // no match: the pressed one stays
    EXPECT_EQ(receipt::pressedDiscountTag(buttons, 7, 0), 0);
}

TEST(DiscountButtons, ActiveRulesAndClientPercent)
{
    // A rule is active only when both values are nonzero and the second is not null.
    EXPECT_TRUE(receipt::isActivePercentRule(1, 1));
    EXPECT_FALSE(receipt::isActivePercentRule(1, QVariant()));
    EXPECT_FALSE(receipt::isActivePercentRule(0, 1));
    EXPECT_FALSE(receipt::isActivePercentRule(1, 0));
    // Negative or null client percents become 0.
    EXPECT_EQ(receipt::clientDiscountPercent(10), 10);
    EXPECT_EQ(receipt::clientDiscountPercent(-3), 0);
    EXPECT_EQ(receipt::clientDiscountPercent(QVariant()), 0);
}

TEST(Numbers, KopecksFromDatabaseValues)
{
    // Rounding to kopecks goes half away from zero, so 0.125 gives 13 and -0.125 gives -13.
    EXPECT_EQ(kopecksOf(QVariant::fromValue(fb::Decimal(12345, 4))), 123); // 1.2345
    EXPECT_EQ(kopecksOf(QVariant::fromValue(fb::Decimal(125, 3))), 13);    // 0.125
    EXPECT_EQ(kopecksOf(QVariant::fromValue(fb::Decimal(-125, 3))), -13);
    EXPECT_EQ(kopecksOf(QVariant()), 0);
    EXPECT_EQ(kopecksOf(850.5), 85050);
    EXPECT_EQ(qtyOf(QVariant::fromValue(fb::Decimal(25, 1))), 25000);
    EXPECT_EQ(formatMoney(9000), "90,00");
    EXPECT_EQ(formatMoney(-5), "-0,05");
    // Parsing takes either a dot or a comma; non-numeric or empty text gives no value.
    EXPECT_EQ(parseMoney("850.50"), 85050);
    EXPECT_EQ(parseMoney("850,5"), 85050);
    EXPECT_FALSE(parseMoney("абв").has_value());
    EXPECT_FALSE(parseMoney("").has_value());
}

TEST(Totals, SumOfLinesInKopecks)
{
    // Totals are plain sums: 10000 + 1 + 3333 = 13334 before and 9000 + 1 + 3000 = 12001 after, so
    // the discount is 1333.
    const auto totals = receipt::totalsOf({{10000, 9000}, {1, 1}, {3333, 3000}});
    EXPECT_EQ(totals.beforeDiscount, 13334);
    EXPECT_EQ(totals.afterDiscount, 12001);
    EXPECT_EQ(totals.discount(), 1333);
    EXPECT_EQ(totals.positions, 3);
    EXPECT_EQ(receipt::totalsOf({}).positions, 0);
}

} // namespace
