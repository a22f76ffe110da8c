#pragma once
#include <QString>

// Small rules of counting in the stock-count sheet.
namespace counting {

// Quantities and prices above this are scanner codes that landed in a numeric cell.
inline constexpr double kBigValueLimit = 10'000'000.0;

// CheckBigValue: a new value of a balance or a price is refused when above the limit.
inline bool isBigValue(double value) { return value > kBigValueLimit; }

// Column sizes of the local catalogue.
inline constexpr int kTradeNameLength = 250; // TBL_TRADE_NAME.TRADE_NAME
inline constexpr int kFabrNameLength = 150;  // TBL_FABR_NAME.FABR_NAME

// The portion dialog's figures for a counted quantity of packs of `fasovka` units.
struct PortionFigures
{
    int wholePacks = 0;     // the integer part of the quantity
    int remainingUnits = 0; // the fraction times the pack size, to the nearest unit
    int totalUnits = 0;     // quantity times the pack size, to the nearest unit
};
PortionFigures portionOf(double realBalance, int fasovka);
// Whole packs plus units of a pack of `fasovka`.
double quantityOfPortion(int wholePacks, int units, int fasovka);

// The found-goods dialog: "Добавить" is enabled exactly when this holds (a retail price
// above 0, packs and units not below 0, and some of them, none of them above the limit).
bool foundDataValid(const QString &priceRozn, const QString &packs, const QString &parts);
// The quantity the found-goods dialog confirms.
double foundCountedQuantity(const QString &packs, const QString &parts, const QString &fasovka);

// An integer read from text; `fallback` when it is none.
int intOr(const QString &text, int fallback);

}
