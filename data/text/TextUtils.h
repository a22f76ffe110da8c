#pragma once
#include <QByteArray>
#include <QString>

// Small text routines shared by the screens, the drivers and the data module.

// Every byte of the Windows-1251 form of S as "%" and two upper-case hex digits.
QString PercentEncode(const QString &s);
QString PercentEncode(const QByteArray &bytes);

namespace text {

// A query value from settings or user input: the Windows-1251 bytes, ASCII
// letters, digits and "-._~" unchanged, every other byte as "%XX".
QString encodeQueryValue(const QString &s);

}

// The N-th field of S (counted from 1), fields separated by Delimiter.
// Consecutive delimiters make empty fields; N <= 1 gives the text before the
// first delimiter; N beyond the last field gives the empty text.
QString GetDelimitedField(int n, const QString &s, const QString &delimiter);

// The number in S with "." or "," as decimal separator; 0 when S is no number.
double StrToFloatAnySep(const QString &s);

// True when S is 13 or 8 decimal digits.
bool IsBarcode(const QString &s);
