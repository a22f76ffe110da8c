#include "StockRules.h"
#include <QVariant>
#include <cmath>

std::optional<double> PickQuantity(double freeBalance)
{
    if (freeBalance <= 0)
        return std::nullopt;
    return freeBalance <= 1 ? freeBalance : 1.0;
}

std::optional<double> EnterQuantity(double freeBalance)
{
    if (freeBalance <= 0)
        return std::nullopt;
    return 1.0;
}

int MonthsBetween(const QDateTime &now, const QDate &expiry)
{
    const QDateTime end(expiry, QTime(0, 0));
    const double days = std::fabs(double(now.secsTo(end)) / 86400.0);
    return int(days / 30.4375);
}

bool IsExpiryNear(const QDateTime &now, const QDate &expiry, int monthsChoice)
{
    if (!expiry.isValid())
        return false;
    if (expiry < now.date())
        return true;
    return MonthsBetween(now, expiry) <= monthsChoice + 1;
}

bool CanSetFasovka(const QVariant &fasovka)
{
    return fasovka.isNull() || fasovka.toInt() <= 1;
}

std::optional<int> ParseFasovka(const QString &answer)
{
    bool ok = false;
    const int value = answer.trimmed().toInt(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}
