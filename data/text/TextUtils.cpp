/*
 * Text helpers: percent encoding of Windows-1251 bytes, field splitting, a barcode test and a
 * number reader that accepts either decimal separator. StrToFloatAnySep first tries a fast scan of
 * the usual form with std::from_chars, which does not depend on the locale. Only other forms go on
 * to a decimal pattern check and QLocale, after both separators are turned into the locale's
 * decimal point.
 */
#include "data/text/TextUtils.h"
#include "platform/sys/CodePage.h"
#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// Digits with an optional sign and "." or "," between digits, the usual form, read
// without the general parsers (to the same nearest double).
std::optional<double> plainNumber(QStringView text)
{
    char chars[40];
    // Each character yields at most one byte, so a text no longer than the buffer always fits.
    if (text.isEmpty() || text.size() > qsizetype(sizeof chars))
        return std::nullopt;
    qsizetype size = 0;
    bool separator = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool afterDigit = size > 0 && chars[size - 1] >= '0' && chars[size - 1] <= '9';
        if (c >= u'0' && c <= u'9')
            chars[size++] = char(c);
        else if ((c == u'.' || c == u',') && !separator && afterDigit && i + 1 < text.size())
            separator = true, chars[size++] = '.';
        else if (c == u'-' && i == 0)
            chars[size++] = '-';
        else
            return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(chars, chars + size, value);
    // from_chars must use the whole buffer, so a lone "-" fails here.
    if (error != std::errc() || end != chars + size || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void appendEscaped(QString &out, unsigned char byte)
{
    static const char hex[] = "0123456789ABCDEF";
    out += QLatin1Char('%');
    out += QLatin1Char(hex[byte >> 4]);
    out += QLatin1Char(hex[byte & 0x0F]);
}

bool isUnreserved(unsigned char c)
{
    // The unreserved characters of RFC 3986; every other byte is escaped.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' || c == '_' || c == '~';
}
}

QString PercentEncode(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes)
        appendEscaped(out, static_cast<unsigned char>(c));
    return out;
}

QString PercentEncode(const QString &s) { return PercentEncode(sys::toWindows1251(s)); }

QString text::encodeQueryValue(const QString &s)
{
    QString out;
    for (char c : sys::toWindows1251(s)) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte))
            out += QLatin1Char(c);
        else
            appendEscaped(out, byte);
    }
    return out;
}

QString GetDelimitedField(int n, const QString &s, const QString &delimiter)
{
    // With no delimiter, the whole text is field 1.
    if (delimiter.isEmpty())
        return n <= 1 ? s : QString();
    qsizetype pos = 0;
    // Walks past n - 1 delimiters one character at a time; reaching the end first means there is
    // no n-th field. For example, n = 3 on "a;;b" passes the ";" at 1 and at 2, stops at 3 and
    // gives "b".
    for (int passed = 0; passed < n - 1;) {
        if (pos >= s.size())
            return QString();
        if (QStringView(s).mid(pos).startsWith(delimiter)) {
            pos += delimiter.size();
            ++passed;
        } else {
            ++pos;
        }
    }
    const qsizetype end = s.indexOf(delimiter, pos);
    return end < 0 ? s.mid(pos) : s.mid(pos, end - pos);
}

double StrToFloatAnySep(const QString &s)
{
    if (const auto value = plainNumber(s))
        return *value;
    // Only decimal numbers: no "nan", "inf", hex or grouped digits.
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
    if (!decimal.match(s).hasMatch())
        return 0.0;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    QString text = s;
    const QString sep = locale.decimalPoint();
    // After the replacement the text holds only the locale's decimal point, and
    // RejectGroupSeparator makes any group separator fail the parse.
    text.replace(QLatin1Char('.'), sep).replace(QLatin1Char(','), sep);
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    // A failed parse or an infinite value gives 0, the same as no number.
    return ok && std::isfinite(value) ? value : 0.0;
}

bool IsBarcode(const QString &s)
{
    if (s.size() != 13 && s.size() != 8)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
