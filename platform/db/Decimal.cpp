/*
 * Exact fixed-point numbers: parsing text, conversion from and to double, rescaling with rounding,
 * comparison and registration of QVariant converters. rescaled does the core work: fromDouble, the
 * comparisons and roundedInteger all go through it. It throws Error through overflow() when the
 * scale is outside 0..18 or the value no longer fits in 64 bits. fromString instead reports bad
 * input by returning nullopt.
 */
#include "platform/db/Decimal.h"
#include "platform/db/Error.h"
#include <cmath>
#include <limits>

namespace fb {
namespace {

// 10^18 still fits in int64 (maximum about 9.22·10^18), so power10 of any allowed scale difference
// cannot overflow.
constexpr int maxScale = 18;

// Unchecked; callers pass at most maxScale.
std::int64_t power10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

[[noreturn]] void overflow() { throw Error(QStringLiteral("Переполнение при преобразовании числа")); }

// a * b with overflow check
std::int64_t multiply(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    // The GCC/Clang builtin returns true when the exact product does not fit in r.
    if (__builtin_mul_overflow(a, b, &r))
        overflow();
    return r;
}

} // namespace

std::optional<Decimal> Decimal::fromString(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    // At most one leading sign is taken; a second one fails as a non-digit.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    std::int64_t value = 0;
    // -1 means that no separator has been seen yet. It becomes 0 at the separator and then counts
    // the digits after it; e.g. "-4,35" gives value 435 and scale 2, so the result is {-435, 2},
    // and ".5" gives {5, 1}.
    int scale = -1;
    int digits = 0;
    for (QChar c : text) {
        if (c == u'.' || c == u',') {
            // A second separator makes the text invalid.
            if (scale >= 0)
                return std::nullopt;
            scale = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // A 19th digit after the separator is refused rather than rounded.
        if (scale >= maxScale)
            return std::nullopt;
        // Too many digits for int64 yields nullopt, not an exception.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c.unicode() - u'0', &value))
            return std::nullopt;
        ++digits;
        if (scale >= 0)
            ++scale;
    }
    // Empty text, a lone sign or a lone separator has no digits.
    if (digits == 0)
        return std::nullopt;
    return Decimal(negative ? -value : value, scale < 0 ? 0 : scale);
}

Decimal Decimal::fromDouble(double v, int scale)
{
    if (!std::isfinite(v))
        overflow();
    // Through the shortest round-trip text, so 0.29 stays 0.29 and not 0.28999...
    auto exact = fromString(QString::number(v, 'f', qMin(maxScale, scale + 3)));
    if (!exact)
        overflow();
    return exact->rescaled(scale);
}

Decimal Decimal::rescaled(int newScale) const
{
    if (newScale < 0 || newScale > maxScale)
        overflow();
    if (newScale == scale)
        return *this;
    // Raising the scale multiplies, with an overflow check.
    if (newScale > scale)
        return Decimal(multiply(value, power10(newScale - scale)), newScale);
    const std::int64_t divisor = power10(scale - newScale);
    // C++ division truncates toward zero and r has the sign of value, so rounding adds one away
    // from zero; e.g. {-435, 2} to scale 1: q = -43, r = -5, and 5·2 ≥ 10 gives -44, which is
    // -4.4.
    std::int64_t q = value / divisor;
    const std::int64_t r = value % divisor;
    if (r != 0 && (r < 0 ? -r : r) * 2 >= divisor)
        q += value < 0 ? -1 : 1;
    return Decimal(q, newScale);
}

QString Decimal::toString() const
{
    const bool negative = value < 0;
    // unsigned to survive INT64_MIN
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        // Zeros are padded so that one digit stands before the point; e.g. {5, 3} goes from "5" to
        // "0005", then "0.005".
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - scale, u'.');
    }
    return negative ? u'-' + digits : digits;
}

double Decimal::toDouble() const
{
    // Both operands exact, so the one rounding of the division gives the double
    // nearest to the decimal, as the text round trip does for the rest.
    constexpr std::int64_t kExactInDouble = std::int64_t(1) << 53;
    constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    // Outside this range the value is converted through its text instead.
    if (value > -kExactInDouble && value < kExactInDouble && scale >= 0 && scale <= 18)
        return double(value) / kPowersOfTen[scale];
    return toString().toDouble();
}

bool operator==(const Decimal &a, const Decimal &b)
{
    // Both sides are compared at the larger scale, so {435, 2} equals {4350, 3}; raising a large
    // value can throw Error from multiply.
    const int s = qMax(a.scale, b.scale);
    return a.rescaled(s).value == b.rescaled(s).value;
}

bool operator<(const Decimal &a, const Decimal &b)
{
    const int s = qMax(a.scale, b.scale);
    return a.rescaled(s).value < b.rescaled(s).value;
}

void registerDecimalMetaType()
{
    // A function-local static, so the converters are registered once and later calls do nothing.
    static const bool done = [] {
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        // The qlonglong conversion rounds half away from zero and can throw Error like rescaled.
        QMetaType::registerConverter<Decimal, qlonglong>([](const Decimal &d) { return qlonglong(d.roundedInteger()); });
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace fb
