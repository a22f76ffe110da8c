#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The quantity a pick of a stock line adds: the free balance when it is 1 or
// less, else 1; nothing when there is no free balance.
std::optional<double> PickQuantity(double freeBalance);

// Enter in the grid adds one pack; nothing when there is no free balance.
std::optional<double> EnterQuantity(double freeBalance);

// Whole average months (30.4375 days) between `now` and `expiry`, either way.
int MonthsBetween(const QDateTime &now, const QDate &expiry);

// Red when the expiry is at most `monthsChoice` + 1 months from now, or has
// passed. A row without expiry date is never red.
bool IsExpiryNear(const QDateTime &now, const QDate &expiry, int monthsChoice);

// Pack size of a stock line: refused when one is already set.
bool CanSetFasovka(const QVariant &fasovka);
// The typed pack size when it is a whole number above 0.
std::optional<int> ParseFasovka(const QString &answer);
