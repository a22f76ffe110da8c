/*
 * Turns values into display text for a text object from its DisplayFormat attributes. The
 * constructor picks the kind and falls back to text whenever the format string is empty. apply
 * tries the numeric or date path and falls back to plain rendering when the value does not
 * convert. Number formats are expanded one spec at a time through the locale, and date formats are
 * rewritten run by run into Qt's pattern letters.
 */
#include "platform/report/ValueFormat.h"
#include "platform/report/Node.h"
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace report {

namespace {

QLocale displayLocale(bool grouping)
{
    QLocale l;
    // Group separators are used only for the n and m number specs; every other rendering omits
    // them.
    l.setNumberOptions(grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    return l;
}

bool toDouble(const QVariant &v, double &out)
{
    bool ok = false;
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        out = s.toDouble(&ok);
    } else {
        out = v.toDouble(&ok);
    }
    return ok;
}

} // namespace

ValueFormat::ValueFormat(const Node &object)
{
    const QString kind = object.attr(QStringLiteral("DisplayFormat.Kind"));
    m_format = object.attr(QStringLiteral("DisplayFormat.FormatStr"));
    m_decimalSeparator = object.attr(QStringLiteral("DisplayFormat.DecimalSeparator"));
    // Any other kind name keeps the Text default.
    if (kind == QLatin1String("fkNumeric"))
        m_kind = Kind::Numeric;
    else if (kind == QLatin1String("fkDateTime"))
        m_kind = Kind::DateTime;
    if (m_format.isEmpty())
        m_kind = Kind::Text;
}

QString ValueFormat::plain(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType: return {};
    case QMetaType::Double:
    // This uses the shortest exact form without grouping, so 1234.5 shows as "1234,5" where the
    // locale's decimal separator is a comma.
    case QMetaType::Float: return displayLocale(false).toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::LongLong: return QString::number(value.toLongLong());
    case QMetaType::QDate: return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time exactly at midnight is shown as its date alone.
        if (dt.time() == QTime(0, 0))
            return QLocale().toString(dt.date(), QLocale::ShortFormat);
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    default: return value.toString();
    }
}

QString ValueFormat::qtDateFormat(const QString &f)
{
    QString out;
    bool afterHour = false;
    // The format is consumed in runs of one letter, ignoring case. A run of m of at most two
    // letters, coming after an h run with no other letter in between, means minutes; any other m
    // run means months. For example, "dd.mm.yyyy hh:nn" becomes "dd.MM.yyyy HH:mm", and "hh:mm"
    // becomes "HH:mm".
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        qsizetype n = 1;
        while (i + n < f.size() && f[i + n].toLower() == c)
            ++n;
        const QString run(n, c);
        if (c == QLatin1Char('m'))
            out += afterHour && n <= 2 ? run : QString(n, QLatin1Char('M'));
        else if (c == QLatin1Char('n'))
            out += QString(n, QLatin1Char('m'));
        else if (c == QLatin1Char('h'))
            out += QString(n, QLatin1Char('H'));
        else if (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('s') || c == QLatin1Char('z'))
            out += run;
        else if (c.isLetter())
            out += QLatin1Char('\'') + f.mid(i, n) + QLatin1Char('\'');
        else
            out += f.mid(i, n);
        if (c == QLatin1Char('h'))
            afterHour = true;
        else if (c.isLetter())
            afterHour = false;
        i += n;
    }
    return out;
}

QString ValueFormat::number(double v) const
{
    // A spec is an optional minus, a width, an optional precision and a type letter; only the
    // precision and the type affect the text produced.
    static const QRegularExpression spec(QStringLiteral("%-?(\\d*)(?:\\.(\\d+))?([fndegm])"));
    QString out;
    qsizetype last = 0;
    auto it = spec.globalMatch(m_format);
    while (it.hasNext()) {
        const auto m = it.next();
        out += m_format.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QChar type = m.captured(3).at(0);
        // Without a precision, d gets 0 and the other types get 2: "%f" gives two decimals and
        // "%.3f" gives three.
        const int prec = m.captured(2).isEmpty() ? (type == QLatin1Char('d') ? 0 : 2) : m.captured(2).toInt();
        QString text;
        if (type == QLatin1Char('d'))
            text = QString::number(qRound64(v));
        else if (type == QLatin1Char('g'))
            text = displayLocale(false).toString(v, 'g', QLocale::FloatingPointShortest);
        else if (type == QLatin1Char('e'))
            text = displayLocale(false).toString(v, 'e', prec);
        else
            text = displayLocale(type == QLatin1Char('n') || type == QLatin1Char('m')).toString(v, 'f', prec);
        // The template's separator replaces the locale's decimal point in every spec except d,
        // which has no fraction.
        if (!m_decimalSeparator.isEmpty() && type != QLatin1Char('d'))
            text.replace(QLocale().decimalPoint(), m_decimalSeparator);
        out += text;
    }
    // Every match is at least two characters long, so last is 0 only when no spec was found. Such
    // a format is dropped and the number is shown with two decimals. Otherwise the text after the
    // last spec is appended.
    return last == 0 ? displayLocale(false).toString(v, 'f', 2) : out + m_format.mid(last);
}

QString ValueFormat::apply(const QVariant &value) const
{
    if (value.isNull())
        return {};
    double d = 0;
    // A numeric format given a value that does not convert, such as "abc", skips the date path and
    // goes to plain rendering.
    if (m_kind == Kind::Numeric && toDouble(value, d))
        return number(d);
    if (m_kind == Kind::DateTime) {
        QDateTime dt = value.toDateTime();
        // A string that does not convert directly is read in the locale's short date format, at
        // midnight.
        if (!dt.isValid() && value.typeId() == QMetaType::QString)
            dt = QDateTime(QLocale().toDate(value.toString(), QLocale::ShortFormat), QTime(0, 0));
        if (dt.isValid())
            return dt.toString(qtDateFormat(m_format));
    }
    return plain(value);
}

} // namespace report
