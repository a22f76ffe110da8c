#pragma once
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>

namespace fb {

// An exact decimal number as the engine keeps NUMERIC/DECIMAL: value * 10^-scale.
// Example: {435, 2} is 4.35.
struct Decimal
{
    std::int64_t value = 0;
    int scale = 0; // digits after the point, 0..18

    Decimal() = default;
    Decimal(std::int64_t v, int s) : value(v), scale(s) {}

    // Parses "12", "-0.29", "4,35" (both separators), "1e3" is not accepted.
    static std::optional<Decimal> fromString(QStringView text);
    // Nearest decimal with the given scale (half away from zero).
    static Decimal fromDouble(double v, int scale);

    // Same number with another scale, rounding half away from zero when digits are dropped.
    // Throws fb::Error on overflow.
    Decimal rescaled(int newScale) const;
    QString toString() const; // "-12.50": '.' separator, all scale digits
    double toDouble() const;
    std::int64_t roundedInteger() const { return rescaled(0).value; }

    friend bool operator==(const Decimal &a, const Decimal &b);
    friend bool operator<(const Decimal &a, const Decimal &b);
    friend bool operator!=(const Decimal &a, const Decimal &b) { return !(a == b); }
};

// Registers QVariant conversions of Decimal to QString, double and qlonglong.
void registerDecimalMetaType();

} // namespace fb

Q_DECLARE_TYPEINFO(fb::Decimal, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(fb::Decimal)
