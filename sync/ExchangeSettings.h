#pragma once
#include "data/net/ProxySettings.h"

#include <QDate>
#include <QString>

class SettingsStore;

// KvironSync's own settings and the ones it shares with KvironDesk.
struct ExchangeSettings
{
    net::ProxyConfig proxy;      // loaded only
    bool backupWithZOtch = true; // loaded only
    QString pointCode;
    QDate startDataWork{2001, 1, 1};
    QString dirImport;
    int timeoutPeriod = 15; // minutes
    bool updateMNN = true;
    bool uploadOstatki = true;
    bool uploadSales = true;
    int countSalesDay = 3; // 1..90

    static constexpr int kMinSalesDays = 1;
    static constexpr int kMaxSalesDays = 90;
};

// Reads the settings in their table order; unreadable values fall back to the
// defaults. The computer name is the suffix of the per-workstation sections.
ExchangeSettings loadExchangeSettings(const SettingsStore &store, const QString &computerName);
// Writes the saved keys in their order; given `since`, only those whose value
// differs from it. False (the store's lastError) when a write was refused; the
// remaining keys are still written.
bool saveExchangeSettings(SettingsStore &store, const QString &computerName, const ExchangeSettings &settings, const ExchangeSettings *since = nullptr);

// `fresh` with each saved value that `edited` changed from `base` taken from `edited`.
ExchangeSettings withEdits(const ExchangeSettings &fresh, const ExchangeSettings &base, const ExchangeSettings &edited);

// "dd.MM.yyyy" whatever the locale; 01.01.2001 when unreadable.
QDate parseStartDataWork(const QString &text);
