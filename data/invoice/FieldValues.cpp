#include "data/invoice/FieldValues.h"
#include "data/text/TextUtils.h"
#include "platform/db/ValueCodec.h"

namespace invoice {

QVariant textParam(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

double numberOf(const QString &text)
{
    return StrToFloatAnySep(text.trimmed());
}

int integerOf(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

std::optional<QDate> dateOf(const QString &text)
{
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
