/*
 * Integer arithmetic for receipt line quantities, held as Qty where kQtyOne is one whole pack.
 * Floor division and half-to-even rounding replace C++'s truncation toward zero, so the result
 * does not depend on the sign. applyQuantityRule and portionText both round through
 * divideRoundHalfEven, and minimumBalance gives the threshold that hasNegativeBalance compares
 * against.
 */
#include "data/receipt/QuantityRule.h"
#include <algorithm>

namespace {

// Zero or a negative pack size counts as 1, so no division below is by zero.
int packSize(int unitsPerPack) { return unitsPerPack < 1 ? 1 : unitsPerPack; }

// Floor division for a positive divisor.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // Division truncates toward zero, so a negative inexact quotient is stepped down: -7 / 2 gives
    // -3, then -4.
    if ((a % b != 0) && (a < 0))
        --q;
    return q;
}

} // namespace

std::int64_t receipt::divideRoundHalfEven(std::int64_t numerator, std::int64_t denominator)
{
    std::int64_t q = floorDiv(numerator, denominator);
    // Twice the remainder is compared with the divisor so no fraction is needed: 5 / 2 gives q 2
    // and r2 2, and 2 is even, so q stays 2. 7 / 2 gives q 3 and r2 2, and 3 is odd, so q becomes
    // 4.
    const std::int64_t r2 = 2 * (numerator - q * denominator);
    if (r2 > denominator || (r2 == denominator && (q % 2 != 0)))
        ++q;
    return q;
}

std::optional<LineQuantity> receipt::applyQuantityRule(const LineQuantity &before, Qty requested, Qty freeBalance)
{
    LineQuantity after = before;
    const int pack = packSize(before.unitsPerPack);
    // The change from before.packs is cut to the free balance: packs 1, requested 5 and free 2
    // give 3.
    Qty q = before.packs + std::min(requested - before.packs, freeBalance);
    if (pack <= 1) {
        q = floorDiv(q, kQtyOne) * kQtyOne;
    } else {
        // With a pack of 10, a quantity of 0.25 packs is 2.5 units, which rounds to 2; q then
        // becomes 2 units back in packs, 0.2.
        const auto units = receipt::divideRoundHalfEven(q * pack, kQtyOne);
        after.units = int(units);
        q = receipt::divideRoundHalfEven(units * kQtyOne, pack);
    }
    if (q <= 0)
        return std::nullopt;
    after.packs = q;
    return after;
}

QString receipt::portionText(Qty packs, int unitsPerPack)
{
    if (packSize(unitsPerPack) == 1)
        return {};
    QString text;
    const Qty whole = packs / kQtyOne;
    const Qty fraction = packs % kQtyOne;
    if (whole > 0)
        text += QString::asprintf("%d ", int(whole));
    if (fraction != 0) {
        // A fraction is shown in units and is not reduced: 1.5 packs of 4 give "1 2/4 ".
        const auto units = receipt::divideRoundHalfEven(fraction * unitsPerPack, kQtyOne);
        text += QString::asprintf("%d/%d ", int(units), unitsPerPack);
    }
    return text;
}

Qty receipt::minimumBalance(int unitsPerPack)
{
    const int pack = packSize(unitsPerPack);
    if (pack == 1)
        return 0;
    // -0.5 / pack to four decimals, half away from zero
    return -((kQtyOne + pack) / (2 * pack));
}

bool receipt::hasNegativeBalance(const QList<BalanceCheck> &lines)
{
    // The comparison is strict, so a balance equal to the minimum passes; an empty list gives
    // false.
    return std::any_of(lines.begin(), lines.end(), [](const BalanceCheck &line) { return line.freeBalance < line.minimum; });
}
