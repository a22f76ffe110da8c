#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace stock {

// The quantity a pick of a stock line adds: the free balance when it is 1 or
// less, else 1; nothing when there is no free balance.
std::optional<double> pickQuantity(double freeBalance);

// Enter in the grid adds one pack; nothing when there is no free balance.
std::optional<double> enterQuantity(double freeBalance);

// Whole average months (30.4375 days) between `now` and `expiry`, either way.
int monthsBetween(const QDateTime &now, const QDate &expiry);

// Red when the expiry is at most `monthsChoice` + 1 months from now, or has
// passed. A row without expiry date is never red.
bool isExpiryNear(const QDateTime &now, const QDate &expiry, int monthsChoice);

// Pack size of a stock line: refused when one is already set.
bool canSetFasovka(const QVariant &fasovka);
// The typed pack size when it is a whole number above 0.
std::optional<int> parseFasovka(const QString &answer);

}
