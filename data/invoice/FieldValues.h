#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

// How the text of an invoice field becomes a statement parameter.
namespace invoice {

// Text: passed on for the database to convert; an empty text is NULL.
QVariant textParam(const QString &text);
// Number with "." or "," as the separator; 0 when the text is no number.
double numberOf(const QString &text);
// Whole number; 0 when the text is no whole number ("1.0" included).
int integerOf(const QString &text);
// A date as the database reads one (yyyy-MM-dd with or without a time after it, dd.MM.yyyy),
// or written d.M.yyyy or yyyy-M-d, whatever the locale; nothing otherwise.
std::optional<QDate> dateOf(const QString &text);
// Date column: the date when the text reads as one, NULL when empty, else the text
// itself (the database converts it or fails).
QVariant dateParam(const QString &text);

}
