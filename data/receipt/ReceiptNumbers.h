#pragma once
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

// Money and quantities of the receipt as exact integers: money in kopecks,
// quantities in ten-thousandths of a pack (the database keeps four decimals).
using Kopecks = std::int64_t;
using Qty = std::int64_t;

inline constexpr Qty kQtyOne = 10000;

// A value read from the database (fb::Decimal, number or text) as kopecks,
// rounded half away from zero; NULL and non-numbers are 0.
Kopecks kopecksOf(const QVariant &value);
// The same in ten-thousandths.
Qty qtyOf(const QVariant &value);
Qty qtyOf(double packs);

// Money as "%.2f" with the workstation's decimal separator.
QString formatMoney(Kopecks amount);
// "%.2f" of a percent, with the workstation's decimal separator.
QString formatPercent(double percent);
// Typed money ("," or "." as separator); none when the text is no number.
std::optional<Kopecks> parseMoney(const QString &text);

double toRoubles(Kopecks amount);
double toPacks(Qty quantity);
// Exact decimal values for statement parameters.
QVariant moneyParam(Kopecks amount);
QVariant qtyParam(Qty quantity);
