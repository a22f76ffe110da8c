/*
 * Turns cell values into display text using the format strings stored layouts carry. A number
 * format is split into up to three ';' sections (positive, negative, zero). Each section is parsed
 * into a NumberPattern of literal prefix and suffix, digit counts and grouping, and
 * applyNumberPattern renders an unsigned value through it with the locale's separators. Date-time
 * formats are read token by token, where a run of one letter picks the field and its width.
 * formatValue chooses between these by the value's meta type and uses fixed patterns when no
 * format is given.
 */
#include "platform/grid/DisplayFormat.h"
#include "platform/grid/FieldInfo.h"

#include <QDateTime>
#include <cmath>

namespace grid {

namespace {

// Splits on ';' only outside quoted text and keeps the quote characters in the section, so the
// pattern parser still sees them as literals. "0.00;(0.00)" gives ["0.00", "(0.00)"], an empty
// format gives one empty section, and an unclosed quote makes the rest of the string one section.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct NumberPattern
{
    QString prefix, suffix;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool grouping = false;
    bool hasDigits = false;
};

// Text before the first placeholder becomes the prefix, and text after or between placeholders
// goes to the suffix; quoted text is always literal, and a section without placeholders is all
// prefix. minInt counts '0' before the point, maxDec counts '0' and '#' after it, and minDec is
// the position of the last '0' after it, so "#,##0.0#" gives minInt 1, minDec 1, maxDec 2 and
// grouping on.
NumberPattern parseNumberPattern(const QString &section)
{
    NumberPattern p;
    bool inDecimals = false;
    bool seenDigit = false;
    QString literal;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        const bool placeholder = c == '0' || c == '#' || c == '.' || c == ',';
        if (!placeholder) {
            literal += c;
            continue;
        }
        if (!seenDigit) {
            p.prefix = literal;
            literal.clear();
        } else if (!literal.isEmpty()) {
            // literal between placeholders: keep it in the suffix
            p.suffix += literal;
            literal.clear();
        }
        seenDigit = true;
        if (c == '.') {
            inDecimals = true;
        } else if (c == ',') {
            if (!inDecimals)
                p.grouping = true;
        } else if (inDecimals) {
            ++p.maxDec;
            if (c == '0')
                p.minDec = p.maxDec;
        } else if (c == '0') {
            ++p.minInt;
        }
        if (c == '0' || c == '#')
            p.hasDigits = true;
    }
    if (seenDigit)
        p.suffix += literal;
    else
        p.prefix = literal;
    return p;
}

// std::round takes halves away from zero, so 0.125 at 2 decimals becomes round(12.5) = 13, giving
// 0.13; the same rounding decides whether a value counts as zero.
double roundHalfAway(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

QString applyNumberPattern(double absValue, const NumberPattern &p, const QLocale &locale)
{
    if (!p.hasDigits)
        return p.prefix + p.suffix;
    QString digits = QString::number(roundHalfAway(absValue, p.maxDec), 'f', p.maxDec);
    QString intPart = digits.section('.', 0, 0);
    QString decPart = p.maxDec > 0 ? digits.section('.', 1, 1) : QString();
    // Trailing zeros beyond minDec are dropped: "0.0#" on 2.5 first prints "2.50", then trims it
    // to "2.5". If every decimal goes, no decimal point is written.
    while (decPart.size() > p.minDec && decPart.endsWith('0'))
        decPart.chop(1);
    if (intPart == "0" && p.minInt == 0)
        intPart.clear();
    while (intPart.size() < p.minInt)
        intPart.prepend('0');
    // Separators are inserted from the right every three digits, so "1234567" becomes "1234,567"
    // and then "1,234,567", with the separator taken from the locale.
    if (p.grouping) {
        const QString sep = locale.groupSeparator();
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, sep);
    }
    QString text = intPart;
    if (!decPart.isEmpty())
        text += locale.decimalPoint() + decPart;
    return p.prefix + text + p.suffix;
}

// Decimals a section shows, to decide whether a value counts as zero there.
int sectionDecimals(const QString &section) { return parseNumberPattern(section).maxDec; }

} // namespace

QString formatNumber(double value, const QString &format, const QLocale &locale)
{
    if (format.isEmpty()) {
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(value, 'f', QLocale::FloatingPointShortest);
    }
    const QStringList sections = splitSections(format);
    // Zero is judged after rounding to the first section's decimals, so with "0.00" the value
    // -0.004 counts as zero and prints "0.00" without a minus sign.
    const bool isZero = roundHalfAway(std::fabs(value), sectionDecimals(sections[0])) == 0.0;
    // A third non-empty section replaces the output for zero. A second non-empty section formats
    // negatives from their absolute value, so that section must carry its own sign or brackets.
    if (isZero && sections.size() > 2 && !sections[2].isEmpty())
        return applyNumberPattern(0.0, parseNumberPattern(sections[2]), locale);
    if (value < 0 && !isZero && sections.size() > 1 && !sections[1].isEmpty())
        return applyNumberPattern(-value, parseNumberPattern(sections[1]), locale);
    const QString text = applyNumberPattern(std::fabs(value), parseNumberPattern(sections[0]), locale);
    return (value < 0 && !isZero) ? QStringLiteral("-") + text : text;
}

// Quoted text is copied as it stands, and an unclosed quote runs to the end. A run of one letter
// in any case forms one token, and other characters are copied unchanged. 'n' is always minutes,
// while 'm' means minutes only after an hour token.
QString formatDateTime(const QDateTime &value, const QString &format, const QLocale &locale)
{
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool lastWasHour = false;
    const int n = format.size();
    for (int i = 0; i < n;) {
        const QChar c = format[i];
        if (c == '"' || c == '\'') {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? n : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < n && format[i + run].toLower() == lc)
            ++run;
        auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, '0'); };
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? "am" : "pm";
            i += 5;
            continue;
        }
        switch (lc.unicode()) {
        case 'd':
            if (run >= 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (run == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += pad(date.day(), run);
            lastWasHour = false;
            break;
        case 'm':
            // In "hh:mm" the ':' goes through the default branch without clearing lastWasHour, so
            // mm prints the minute. In "dd.mm" it prints the month, and mmm or longer always gives
            // a month name.
            if (lastWasHour && run <= 2)
                out += pad(time.minute(), run);
            else if (run >= 4)
                out += locale.standaloneMonthName(date.month(), QLocale::LongFormat);
            else if (run == 3)
                out += locale.standaloneMonthName(date.month(), QLocale::ShortFormat);
            else
                out += pad(date.month(), run);
            lastWasHour = false;
            break;
        case 'y':
            out += run <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            lastWasHour = false;
            break;
        case 'h':
            out += pad(time.hour(), qMin(run, 2));
            lastWasHour = true;
            break;
        case 'n':
            out += pad(time.minute(), qMin(run, 2));
            lastWasHour = false;
            break;
        case 's':
            out += pad(time.second(), qMin(run, 2));
            lastWasHour = false;
            break;
        case 'z':
            out += run >= 3 ? pad(time.msec(), 3) : QString::number(time.msec());
            lastWasHour = false;
            break;
        // Uses dots when the locale's short date format contains one and slashes otherwise,
        // repeated for the run length.
        case '/': out += locale.dateFormat(QLocale::ShortFormat).contains('.') ? QString(run, '.') : QString(run, '/'); break;
        default:
            out += format.mid(i, run);
            if (!c.isSpace() && c != ':')
                lastWasHour = false;
            break;
        }
        i += run;
    }
    return out;
}

// Invalid or null values show as empty text. Integers without a format use plain toString, with no
// locale separators. The fixed default patterns below use Qt's own syntax, where MM is the month,
// unlike the layout formats.
QString formatValue(const QVariant &value, const QString &format, const QLocale &locale)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int t = value.metaType().id();
    if (isIntegerType(t))
        return format.isEmpty() ? value.toString() : formatNumber(value.toDouble(), format, locale);
    switch (t) {
    case QMetaType::Double:
    case QMetaType::Float: return formatNumber(value.toDouble(), format, locale);
    case QMetaType::QDate:
        return format.isEmpty() ? value.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                : formatDateTime(QDateTime(value.toDate(), QTime(0, 0)), format, locale);
    case QMetaType::QTime:
        return format.isEmpty() ? value.toTime().toString(QStringLiteral("hh:mm:ss"))
                                : formatDateTime(QDateTime(QDate(1899, 12, 30), value.toTime()), format, locale);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!format.isEmpty())
            return formatDateTime(dt, format, locale);
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy")) : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    default:
        if (isDecimalType(t))
            return formatNumber(value.toDouble(), format, locale);
        return value.toString();
    }
}

}
