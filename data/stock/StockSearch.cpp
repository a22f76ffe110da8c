/*
 * Classifies a search text in a fixed order: a barcode first, then a positive number as a price,
 * else name words. The first kind that fits wins, so an 8- or 13-digit number is never taken as a
 * price.
 */
#include "data/stock/StockSearch.h"
#include "data/text/TextUtils.h"

#include <QRegularExpression>

StockSearch StockSearch::parse(const QString &text)
{
    StockSearch s;
    s.text = text;
    s.byEan13 = IsBarcode(text);
    if (s.byEan13) {
        s.ean13 = text;
        s.internalBarcode = text.startsWith(QLatin1Char('2'));
        // internalId is 0 for a barcode that does not start with "2".
        s.internalId = stock::decodeInternalBarcode(text);
        return s;
    }
    const double price = StrToFloatAnySep(text);
    if (price > 0) {
        s.byPrice = true;
        s.price = price;
        return s;
    }
    s.words = stock::searchWords(text);
    return s;
}

int stock::decodeInternalBarcode(const QString &barcode)
{
    if (!barcode.startsWith(QLatin1Char('2')) || barcode.size() < 2)
        return 0;
    // Drops the leading "2" and the last check digit. A following "1" marks a negative id;
    // otherwise the next digit is dropped too. For example, "20001234" gives "000123", then
    // "00123", then 123.
    QString digits = barcode.mid(1, barcode.size() - 2);
    bool negative = false;
    if (digits.startsWith(QLatin1Char('1'))) {
        negative = true;
        digits.remove(0, 1);
    } else if (!digits.isEmpty()) {
        digits.remove(0, 1);
    }
    bool ok = false;
    const int id = digits.toInt(&ok);
    if (!ok)
        return 0;
    return negative ? -id : id;
}

QStringList stock::searchWords(const QString &text)
{
    QString t = text.trimmed().toLower();
    static const QRegularExpression punctuation(QStringLiteral("['\",.]"));
    t.replace(punctuation, QStringLiteral(" "));
    return t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString stock::containsLikePattern(const QString &word)
{
    QString escaped;
    escaped.reserve(word.size() + 4);
    for (const QChar c : word) {
        // The backslash is escaped too, since it is the escape character that select() declares.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}
