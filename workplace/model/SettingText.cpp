/*
 * Converts one setting between its stored text and its DeskSettings field, dispatching on the
 * field-pointer type held in the setting's variant and on the setting's kind. readText reads
 * leniently: a comma counts as the decimal point, and unreadable text or an item outside the list
 * gives the setting's default text. Whole and decimal numbers are clamped between zero and the
 * setting's maximum, and dates between the form's first and last dates. textOf writes the reverse:
 * flags as 1 or 0, Index strings as their item index, numbers as digits and dates in dd.MM.yyyy.
 */
#include "workplace/model/SettingText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace configsettings {

namespace {

// Taken when stored date text does not read, in place of the setting's default.
const QDate kDefaultStartDate(2001, 1, 1);

std::optional<double> readDecimal(const QString &text)
{
    QString t = text.trimmed();
    t.replace(',', '.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Infinite or NaN results count as unreadable, so the caller falls back to the default.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<int> readWhole(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The item index of an Index setting; out of the list: the default's.
int readIndex(const Setting &setting, const QString &text, const QString &fallback)
{
    const int index = readWhole(text).value_or(-1);
    // Example: with three choices, "3" or "x" gives fallback.toInt(), while "1" gives 1.
    return index >= 0 && index < setting.choices().size() ? index : fallback.toInt();
}

// The number of a Whole or WholeOfDecimal setting, as its spin box holds it.
int readNumber(const Setting &setting, const QString &text, const QString &fallback)
{
    if (setting.kind == Kind::Whole)
        return std::clamp(readWhole(text).value_or(fallback.toInt()), 0, setting.maximum);
    // Two decimals as the spin box shows them, then truncated.
    const double value = std::clamp(readDecimal(text).value_or(fallback.toDouble()), 0.0, double(setting.maximum));
    // Example: "2,567" reads as 2.567, rounds to 2.57, and the int cast truncates that to 2.
    return int(std::round(value * 100) / 100);
}

QDate readDate(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), QString::fromLatin1(kDateFormat));
    // An unreadable date gives the fixed start date, not the setting's default.
    return date.isValid() ? std::clamp(date, kFirstDate, kLastDate) : kDefaultStartDate;
}

QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

void readText(DeskSettings &values, const Setting &setting, const QString &text, const QString &programFolder)
{
    const QString fallback = defaultOf(setting, programFolder);
    std::visit(
        [&](auto field) {
            using F = decltype(field);
            if constexpr (std::is_same_v<F, PayTypeSlot>) {
                values.payTypes[std::size_t(field.index)] = text;
            } else if constexpr (std::is_same_v<F, QString DeskSettings::*>) {
                values.*field = setting.kind == Kind::Index ? setting.choices().at(readIndex(setting, text, fallback)) : text;
            } else if constexpr (std::is_same_v<F, bool DeskSettings::*>) {
                // FlagUnlessZero is true for anything but "0", empty text included; other flags
                // need exactly "1".
                values.*field = setting.kind == Kind::FlagUnlessZero ? text != QLatin1String("0") : text == QLatin1String("1");
            } else if constexpr (std::is_same_v<F, QDate DeskSettings::*>) {
                values.*field = readDate(text);
            } else if (setting.kind == Kind::Index) {
                values.*field = readIndex(setting, text, fallback);
            } else if (setting.kind == Kind::Color) {
                // Colours are taken as read, without clamping to the setting's maximum.
                values.*field = readWhole(text).value_or(fallback.toInt());
            } else {
                values.*field = readNumber(setting, text, fallback);
            }
        },
        setting.field);
}

QString textOf(const DeskSettings &values, const Setting &setting)
{
    return std::visit(
        [&](auto field) -> QString {
            using F = decltype(field);
            if constexpr (std::is_same_v<F, PayTypeSlot>) {
                return values.payTypes[std::size_t(field.index)];
            } else if constexpr (std::is_same_v<F, QString DeskSettings::*>) {
                // A value missing from the choices is written as -1.
                return setting.kind == Kind::Index ? QString::number(setting.choices().indexOf(values.*field)) : values.*field;
            } else if constexpr (std::is_same_v<F, bool DeskSettings::*>) {
                return flagText(values.*field);
            } else if constexpr (std::is_same_v<F, QDate DeskSettings::*>) {
                return (values.*field).toString(QString::fromLatin1(kDateFormat));
            } else {
                return QString::number(values.*field);
            }
        },
        setting.field);
}

}
