#pragma once
#include <QLocale>
#include <QString>
#include <QVariant>

namespace grid {

// Display formats as stored layouts carry them: number patterns ("#,##0.00",
// "0.###", sections split by ';' for positive;negative;zero) and date-time
// patterns ("dd.mm.yyyy hh:nn"). Separators come from the locale.
QString formatNumber(double value, const QString &format, const QLocale &locale = QLocale());
QString formatDateTime(const QDateTime &value, const QString &format, const QLocale &locale = QLocale());

// A value as the grid shows it: with the format when one is given and the
// value is a number or a date, else the plain text (numbers with the locale's
// decimal separator and no grouping).
QString formatValue(const QVariant &value, const QString &format, const QLocale &locale = QLocale());

}
