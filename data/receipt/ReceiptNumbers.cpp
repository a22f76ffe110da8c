/*
 * Converts between database values, doubles and text and the receipt's exact integer units, all
 * through fb::Decimal: kopecks at scale 2 and ten-thousandths at scale 4. One helper turns any
 * QVariant into a scaled integer, and another replaces the point in formatted text with the
 * workstation's decimal separator.
 */
#include "data/receipt/ReceiptNumbers.h"
#include "platform/db/Decimal.h"

#include <QLocale>
#include <cmath>

namespace {

// Tries an fb::Decimal first, then text parsed as a decimal, then anything convertible to double.
// Invalid, null or unparsable input gives 0, so a failed parse looks like a real zero. For
// example, double 1.5 at scale 4 becomes 15000.
std::int64_t scaledOf(const QVariant &value, int scale)
{
    if (!value.isValid() || value.isNull())
        return 0;
    if (value.userType() == qMetaTypeId<fb::Decimal>())
        return value.value<fb::Decimal>().rescaled(scale).value;
    if (value.userType() == QMetaType::QString) {
        const auto parsed = fb::Decimal::fromString(value.toString());
        return parsed ? parsed->rescaled(scale).value : 0;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? fb::Decimal::fromDouble(d, scale).value : 0;
}

// Only '.' is replaced, so text without a point comes back as it was. Where the separator is ',',
// "12.50" becomes "12,50".
QString withLocaleSeparator(QString text)
{
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

} // namespace

Kopecks kopecksOf(const QVariant &value) { return scaledOf(value, 2); }
Qty qtyOf(const QVariant &value) { return scaledOf(value, 4); }
Qty qtyOf(double packs) { return fb::Decimal::fromDouble(packs, 4).value; }

QString formatMoney(Kopecks amount) { return withLocaleSeparator(fb::Decimal(amount, 2).toString()); }

QString formatPercent(double percent) { return withLocaleSeparator(QString::asprintf("%.2f", percent)); }

std::optional<Kopecks> parseMoney(const QString &text)
{
    const auto parsed = fb::Decimal::fromString(text);
    if (!parsed)
        return std::nullopt;
    return parsed->rescaled(2).value;
}

double toRoubles(Kopecks amount) { return fb::Decimal(amount, 2).toDouble(); }
double toPacks(Qty quantity) { return fb::Decimal(quantity, 4).toDouble(); }
QVariant moneyParam(Kopecks amount) { return QVariant::fromValue(fb::Decimal(amount, 2)); }
QVariant qtyParam(Qty quantity) { return QVariant::fromValue(fb::Decimal(quantity, 4)); }
