/*
 * Loads, merges and saves the exchange settings in a SettingsStore. Shared keys live in the Params
 * section and per-workstation ones in sections suffixed with the computer name. Flags are stored
 * as "1"/"0" and the start date as dd.MM.yyyy. savedKeys lists the written keys in one fixed
 * order, so saveExchangeSettings can pair a value with its counterpart in an earlier state by
 * index. withEdits lays a user's changes over settings reread from the store.
 */
#include "sync/ExchangeSettings.h"
#include "data/settings/SettingsStore.h"

#include <QList>
#include <algorithm>

namespace {

const QString kParams = QStringLiteral("Params");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QString internet(const QString &computer) { return QStringLiteral("Internet_") + computer; }
QString dbParams(const QString &computer) { return QStringLiteral("DBParams_") + computer; }
QString obmen(const QString &computer) { return QStringLiteral("Обмен_") + computer; }

// Only the exact text "1" is on; anything else, such as " 1" or "true", is off.
bool checked(const QString &text) { return text == QLatin1String("1"); }
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Trims before parsing, so " 20 " gives 20, while "" or "abc" gives the fallback.
int wholeNumber(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

}

QDate parseStartDataWork(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), kDateFormat);
    // An impossible date such as "31.02.2020" also falls back to 01.01.2001, the struct's default.
    return date.isValid() ? date : QDate(2001, 1, 1);
}

ExchangeSettings loadExchangeSettings(const SettingsStore &store, const QString &computer)
{
    ExchangeSettings s;
    const QString net = internet(computer);
    // The proxy fields and backupWithZOtch are read here but never written, since savedKeys omits
    // them.
    s.proxy.useProxy = checked(store.GetParam(net, QStringLiteral("Использовать прокси-сервер"), QStringLiteral("0")));
    s.proxy.host = store.GetParam(net, QStringLiteral("Адрес прокси-сервера"), QString());
    s.proxy.port = store.GetParam(net, QStringLiteral("Порт прокси-сервера"), QStringLiteral("3128"));
    s.proxy.user = store.GetParam(net, QStringLiteral("Пользователь прокси-сервера"), QString());
    s.proxy.password = store.GetParam(net, QStringLiteral("Пароль пользователя прокси-сервера"), QString());
    s.backupWithZOtch = checked(store.GetParam(dbParams(computer), QStringLiteral("Backup_With_ZOtch"), QStringLiteral("1")));
    s.pointCode = store.GetParam(kParams, QStringLiteral("Код_торгового_зала"), QString());
    s.startDataWork = parseStartDataWork(store.GetParam(kParams, QStringLiteral("Start_Data_Work"), QStringLiteral("01.01.2001")));
    const QString own = obmen(computer);
    s.dirImport = store.GetParam(own, QStringLiteral("Каталог_импорта_Автообмен"), QString());
    // Only unreadable text falls back to 15; 0 or negative numbers are kept as they are.
    s.timeoutPeriod = wholeNumber(store.GetParam(own, QStringLiteral("Обмен_каждые_мин"), QStringLiteral("15")), 15);
    s.updateMNN = checked(store.GetParam(own, QStringLiteral("Загрузка_МНН"), QStringLiteral("1")));
    s.uploadOstatki = checked(store.GetParam(own, QStringLiteral("Выгрузка_остатков"), QStringLiteral("1")));
    s.uploadSales = checked(store.GetParam(own, QStringLiteral("Выгрузка_продаж"), QStringLiteral("1")));
    // A readable value is clamped, so 120 gives 90 and 0 gives 1; unreadable text gives 3.
    s.countSalesDay = std::clamp(wholeNumber(store.GetParam(own, QStringLiteral("Период_выгружаемых_продаж"), QStringLiteral("3")), 3),
                                 ExchangeSettings::kMinSalesDays, ExchangeSettings::kMaxSalesDays);
    return s;
}

namespace {

struct SavedKey
{
    QString section;
    QString key;
    QString value;
};

// The saved keys in their order.
QList<SavedKey> savedKeys(const QString &computer, const ExchangeSettings &s)
{
    const QString own = obmen(computer);
    // saveExchangeSettings pairs these entries by index with those built from `since`, so both
    // lists must come from this one function in the same order.
    return {{kParams, QStringLiteral("Код_торгового_зала"), s.pointCode},
            {kParams, QStringLiteral("Start_Data_Work"), s.startDataWork.toString(kDateFormat)},
            {own, QStringLiteral("Обмен_каждые_мин"), QString::number(s.timeoutPeriod)},
            {own, QStringLiteral("Каталог_импорта_Автообмен"), s.dirImport},
            {own, QStringLiteral("Загрузка_МНН"), flag(s.updateMNN)},
            {own, QStringLiteral("Выгрузка_остатков"), flag(s.uploadOstatki)},
            {own, QStringLiteral("Выгрузка_продаж"), flag(s.uploadSales)},
            {own, QStringLiteral("Период_выгружаемых_продаж"), QString::number(s.countSalesDay)}};
}

}

namespace {

// Takes `edited` only where it differs from `base`, so a field the user left alone keeps the value
// from `fresh`, including any change made in the store since `base` was read.
template <class T>
void keepEdit(T &out, const T &base, const T &edited)
{
    // Written as !(==) so T needs only operator==.
    if (!(edited == base))
        out = edited;
}

}

ExchangeSettings withEdits(const ExchangeSettings &fresh, const ExchangeSettings &base, const ExchangeSettings &edited)
{
    // Fields that are not merged here, such as the proxy and backupWithZOtch, always come from
    // `fresh`.
    ExchangeSettings s = fresh;
    keepEdit(s.pointCode, base.pointCode, edited.pointCode);
    keepEdit(s.startDataWork, base.startDataWork, edited.startDataWork);
    keepEdit(s.timeoutPeriod, base.timeoutPeriod, edited.timeoutPeriod);
    keepEdit(s.dirImport, base.dirImport, edited.dirImport);
    keepEdit(s.updateMNN, base.updateMNN, edited.updateMNN);
    keepEdit(s.uploadOstatki, base.uploadOstatki, edited.uploadOstatki);
    keepEdit(s.uploadSales, base.uploadSales, edited.uploadSales);
    keepEdit(s.countSalesDay, base.countSalesDay, edited.countSalesDay);
    return s;
}

bool saveExchangeSettings(SettingsStore &store, const QString &computer, const ExchangeSettings &s, const ExchangeSettings *since)
{
    const QList<SavedKey> keys = savedKeys(computer, s);
    // Both lists come from savedKeys, so they have the same length and indexing `before` is within
    // range.
    const QList<SavedKey> before = since ? savedKeys(computer, *since) : QList<SavedKey>();
    bool ok = true;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The comparison is on the stored text, so two values that format to the same text are
        // skipped.
        if (since && keys[i].value == before[i].value)
            continue;
        // A refused write does not stop the loop; the result is false if any write was refused.
        ok &= store.SetParam(keys[i].section, keys[i].key, keys[i].value);
    }
    return ok;
}
