#pragma once
#include "data/db/IConnectionSettings.h"
#include "data/net/ProxySettings.h"

class SettingsStore;

// The five connection settings of "DBParams_" + computer name, read through
// the store at every call.
class StoreConnectionSettings final : public IConnectionSettings
{
public:
    StoreConnectionSettings(const SettingsStore &store, QString programDir);
    ConnectionParams connectionParams() override;
    // A database name given for this computer (on the command line, or in
    // the file or backup the settings came from), or a first start: no file,
    // or an intact regparams.xml that names no database for any computer. A
    // file with only other computers' connections (a renamed computer, a
    // copied program folder) makes none.
    bool allowsDatabaseCreation() override;

private:
    bool namesAnyDatabase() const;

    const SettingsStore &store_;
    QString programDir_;
};

// The five proxy settings of "Internet_" + computer name, read through the
// store at every call (the settings form offers its live controls instead).
class StoreProxySettings final : public net::IProxySettings
{
public:
    explicit StoreProxySettings(const SettingsStore &store) : store_(store) {}
    net::ProxyConfig proxyConfig() const override;

private:
    const SettingsStore &store_;
};
