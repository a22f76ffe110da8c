#pragma once
#include <QList>
#include <QString>
#include <QVariant>

// One active percent discount rule of TBL_DISCOUNT_LIST.
struct DiscountRule
{
    double percent = 0; // VALUE_DISCOUNT
};

// A discount button: caption "%.0f%%" (rounded) and the percent in hundredths.
struct DiscountButtonSpec
{
    QString caption;
    int tag = 0;
};

namespace receipt {

// The rules that make buttons: PROC_DISCOUNT = 1 and IS_ACTIVE_DISOUNT = 1 (empty as 0).
bool isActivePercentRule(const QVariant &procDiscount, const QVariant &isActive);

DiscountButtonSpec discountButtonOf(const DiscountRule &rule);
QList<DiscountButtonSpec> discountButtonsOf(const QList<DiscountRule> &rules);

// A percent as a button tag: hundredths, cut to a whole number.
int discountTag(double percent);
// The tag of the button to press for a percent: a button's tag when one matches,
// 0 (no discount) for the percent 0, otherwise `pressedBefore`.
int pressedDiscountTag(const QList<DiscountButtonSpec> &buttons, double percent, int pressedBefore);

// The percent of a client's discount: DISCOUNT_PROC, not below 0; 0 without a client.
double clientDiscountPercent(const QVariant &discountProc);

}
