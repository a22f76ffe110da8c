#include "data/invoice/FieldValues.h"
#include "data/text/TextUtils.h"
#include "platform/db/ValueCodec.h"

namespace invoice {
namespace {

// The ASCII digits of text[from, to) as a number; nothing when another character is there.
std::optional<int> digitsOf(QStringView text, qsizetype from, qsizetype to)
{
    int value = 0;
    for (qsizetype i = from; i < to; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

// "dd.MM.yyyy", as invoices write dates, read without the general parsers.
std::optional<QDate> plainDate(QStringView text)
{
    if (text.size() != 10 || text[2] != u'.' || text[5] != u'.')
        return std::nullopt;
    const auto day = digitsOf(text, 0, 2);
    const auto month = digitsOf(text, 3, 5);
    const auto year = digitsOf(text, 6, 10);
    if (!day || !month || !year)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

}

QVariant textParam(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

double numberOf(const QString &text) { return StrToFloatAnySep(text.trimmed()); }

int integerOf(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

std::optional<QDate> dateOf(const QString &text)
{
    if (const auto date = plainDate(QStringView(text).trimmed()))
        return date;
    // The database's own reading first, so a date the store takes is the date tested here.
    QDate date = fb::dateFromText(text);
    const QString trimmed = text.trimmed();
    for (const QString &format : {QStringLiteral("d.M.yyyy"), QStringLiteral("yyyy-M-d")}) {
        if (!date.isValid())
            date = QDate::fromString(trimmed, format);
    }
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QVariant dateParam(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (const auto date = dateOf(text))
        return *date;
    return text;
}

}
