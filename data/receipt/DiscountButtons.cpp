/*
 * Turns active percent discount rules into buttons keyed by hundredths of a percent, and decides
 * which button a receipt's or client's percent should press. The tag from discountTag is the
 * shared key that button creation and button matching both use.
 */
#include "data/receipt/DiscountButtons.h"
#include <cmath>

bool receipt::isActivePercentRule(const QVariant &procDiscount, const QVariant &isActive)
{
    // Both flags must be exactly 1; a null IS_ACTIVE never qualifies.
    return procDiscount.toInt() == 1 && !isActive.isNull() && isActive.toInt() == 1;
}

int receipt::discountTag(double percent)
{
    // A small nudge so that 7.3 (7.29999… in binary) gives 730.
    return int(std::trunc(percent * 100.0 + (percent >= 0 ? 1e-7 : -1e-7)));
}

DiscountButtonSpec receipt::discountButtonOf(const DiscountRule &rule)
{
    // The caption rounds to a whole percent while the tag keeps hundredths: a 7.5 rule shows "8%"
    // with tag 750.
    return {QString::number(std::llround(rule.percent)) + QLatin1Char('%'), receipt::discountTag(rule.percent)};
}

QList<DiscountButtonSpec> receipt::discountButtonsOf(const QList<DiscountRule> &rules)
{
    QList<DiscountButtonSpec> buttons;
    for (const DiscountRule &rule : rules)
        buttons.append(receipt::discountButtonOf(rule));
    return buttons;
}

int receipt::pressedDiscountTag(const QList<DiscountButtonSpec> &buttons, double percent, int pressedBefore)
{
    const int tag = receipt::discountTag(percent);
    // A percent whose tag is 0 always clears the pressed button, even when no 0 % button exists.
    if (tag == 0)
        return 0;
    for (const DiscountButtonSpec &button : buttons)
        if (button.tag == tag)
            return tag;
    // A percent that matches no button, such as 12.5 with only 5 % and 10 % buttons, leaves the
    // earlier pressed button as it was.
    return pressedBefore;
}

double receipt::clientDiscountPercent(const QVariant &discountProc)
{
    if (discountProc.isNull())
        return 0;
    // A negative stored percent, such as -5, gives 0.
    return std::max(0, discountProc.toInt());
}
