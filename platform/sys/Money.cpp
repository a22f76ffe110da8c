#include "platform/sys/Money.h"

#include <cmath>

namespace money {

namespace {

// Rounds to the nearest whole, half away from zero, after scaling; the tiny nudge
// keeps values such as 0.145 (stored as 0.14499…) on their decimal side.
std::int64_t scaled(double value, double scale)
{
    const double x = value * scale;
    const double nudge = std::abs(x) * 1e-12;
    return std::llround(x < 0 ? x - nudge : x + nudge);
}

}

Kopecks toKopecks(double roubles) { return scaled(roubles, 100.0); }
TenThousandths toTenThousandths(double quantity) { return scaled(quantity, 10000.0); }

Kopecks lineAmount(Kopecks price, TenThousandths quantity)
{
    const std::int64_t product = price * quantity;
    const std::int64_t whole = product / 10000;
    const std::int64_t rest = product % 10000;
    if (rest >= 5000)
        return whole + 1;
    if (rest <= -5000)
        return whole - 1;
    return whole;
}

Kopecks lineAmount(double price, double quantity) { return lineAmount(toKopecks(price), toTenThousandths(quantity)); }

}
