/*
 * Holds the arithmetic of counted quantities in whole packs and units, and the checks and reading
 * of the found-goods dialog's text fields; nothing here touches the database.
 */
#include "data/inventory/counting/CountingRules.h"
#include "data/text/TextUtils.h"

#include <QLocale>
#include <cmath>

namespace counting {

PortionFigures portionOf(double realBalance, int fasovka)
{
    PortionFigures f;
    if (fasovka <= 0)
        return f;
    // Rounds to whole units first: 2.5 packs of 4 give 10 units, 2 whole packs and 2 remaining. A
    // fasovka of 0 or below leaves all three figures 0.
    f.totalUnits = int(std::llround(realBalance * fasovka));
    f.wholePacks = f.totalUnits / fasovka;
    f.remainingUnits = f.totalUnits - f.wholePacks * fasovka;
    return f;
}

double quantityOfPortion(int wholePacks, int units, int fasovka)
{
    if (fasovka <= 0)
        return wholePacks;
    // Rounded to 4 decimals: 1 pack and 1 unit of 3 give 1.3333.
    return std::round((wholePacks + double(units) / fasovka) * 10000.0) / 10000.0;
}

int intOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool foundDataValid(const QString &priceRozn, const QString &packs, const QString &parts)
{
    const int wholePacks = intOr(packs, 0);
    const int units = intOr(parts, 0);
    const double price = StrToFloatAnySep(priceRozn);
    if (isBigValue(price) || isBigValue(StrToFloatAnySep(packs)) || isBigValue(units))
        return false;
    // The sum is taken in qint64 so two large ints cannot overflow into a false result.
    return price > 0 && wholePacks >= 0 && units >= 0 && qint64(wholePacks) + units > 0;
}

double foundCountedQuantity(const QString &packs, const QString &parts, const QString &fasovka)
{
    const double whole = StrToFloatAnySep(packs);
    const int size = intOr(fasovka, 1);
    // With a pack size of 1, or none readable, units are ignored and only the packs count.
    if (size > 1)
        return quantityOfPortion(0, intOr(parts, 0), size) + whole;
    return whole;
}

}
