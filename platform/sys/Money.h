#pragma once
#include <cstdint>

// Line amounts in whole kopecks, one rounding rule for every place that prints or sums
// them: price in kopecks times quantity in ten-thousandths, half away from zero.
namespace money {

using Kopecks = std::int64_t;
using TenThousandths = std::int64_t;

// A value in roubles (or packs) as whole kopecks (ten-thousandths), half away from zero.
Kopecks toKopecks(double roubles);
TenThousandths toTenThousandths(double quantity);

Kopecks lineAmount(Kopecks price, TenThousandths quantity);
// The same for a price in roubles and a quantity in packs as the drivers receive them.
Kopecks lineAmount(double price, double quantity);

}
