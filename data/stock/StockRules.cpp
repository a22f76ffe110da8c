/*
 * Stateless rules for quantities, expiry and pack size; the caller passes in the current time.
 */
#include "data/stock/StockRules.h"
#include <QVariant>
#include <cmath>

std::optional<double> stock::pickQuantity(double freeBalance)
{
    if (freeBalance <= 0)
        return std::nullopt;
    // For example, a free balance of 0.25 gives 0.25, and a balance of 3 gives 1.
    return freeBalance <= 1 ? freeBalance : 1.0;
}

std::optional<double> stock::enterQuantity(double freeBalance)
{
    if (freeBalance <= 0)
        return std::nullopt;
    return 1.0;
}

int stock::monthsBetween(const QDateTime &now, const QDate &expiry)
{
    const QDateTime end(expiry, QTime(0, 0));
    // The expiry counts from its midnight, and fabs gives the same count before or after it. For
    // example, 61 days gives int(61 / 30.4375) = 2.
    const double days = std::fabs(double(now.secsTo(end)) / 86400.0);
    return int(days / 30.4375);
}

bool stock::isExpiryNear(const QDateTime &now, const QDate &expiry, int monthsChoice)
{
    if (!expiry.isValid())
        return false;
    if (expiry < now.date())
        return true;
    // For example, with monthsChoice 2 an expiry 3 whole months away is red and one 4 months away
    // is not.
    return stock::monthsBetween(now, expiry) <= monthsChoice + 1;
}

bool stock::canSetFasovka(const QVariant &fasovka) { return fasovka.isNull() || fasovka.toInt() <= 1; }

std::optional<int> stock::parseFasovka(const QString &answer)
{
    bool ok = false;
    const int value = answer.trimmed().toInt(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}
