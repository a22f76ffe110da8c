#pragma once
#include "data/db/IConnectionSettings.h"
#include "data/net/ProxySettings.h"

class SettingsStore;

// The five connection settings of "DBParams_" + computer name, read through
// the store at every call.
class StoreConnectionSettings final : public IConnectionSettings {
public:
    StoreConnectionSettings(const SettingsStore &store, QString programDir);
    ConnectionParams connectionParams() override;
    // A first start, an intact regparams.xml, or a database name given (on
    // the command line, or in the backup the settings came from).
    bool allowsDatabaseCreation() override;

private:
    const SettingsStore &store_;
    QString programDir_;
};

// The five proxy settings of "Internet_" + computer name, read through the
// store at every call (the settings form offers its live controls instead).
class StoreProxySettings final : public net::IProxySettings {
public:
    explicit StoreProxySettings(const SettingsStore &store) : store_(store) {}
    net::ProxyConfig proxyConfig() const override;

private:
    const SettingsStore &store_;
};
