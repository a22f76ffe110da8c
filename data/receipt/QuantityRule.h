#pragma once
#include "data/receipt/ReceiptNumbers.h"
#include <QList>
#include <QString>
#include <optional>

// A receipt line's quantity as the quantity rule sees it.
struct LineQuantity
{
    Qty packs = 0;            // QNT_SALE
    int unitsPerPack = 1;     // FASOVKA (0 counts as 1)
    std::optional<int> units; // QNT_FASOVKA, when set
};

namespace receipt {

// The quantity rule of a receipt line: an increase is capped at the free
// balance, goods in whole packs are cut to whole packs, goods sold in parts
// are counted in whole units of the pack (units follow the quantity, rounded
// half to even). A result of 0 or below is refused: none, the old value stays.
std::optional<LineQuantity> applyQuantityRule(const LineQuantity &before, Qty requested, Qty freeBalance);

// The portion column: "" for whole-pack goods, else "%d " of the whole packs
// when above 0 and "%d/%d " of units and pack size when there is a fraction.
QString portionText(Qty packs, int unitsPerPack);

// MIN_QNT: 0 for whole-pack goods, else -0.5 / FASOVKA to four decimals.
Qty minimumBalance(int unitsPerPack);

}

// One line as the negative-balance guard sees it.
struct BalanceCheck
{
    Qty freeBalance = 0; // QNT_BALANCE, empty as 0
    Qty minimum = 0;     // MIN_QNT
};
namespace receipt {

// True when some line's free balance is below its minimum.
bool hasNegativeBalance(const QList<BalanceCheck> &lines);

// Half-to-even rounding of numerator / denominator (denominator > 0).
std::int64_t divideRoundHalfEven(std::int64_t numerator, std::int64_t denominator);

}
