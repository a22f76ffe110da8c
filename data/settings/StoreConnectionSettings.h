#pragma once
#include "data/db/IConnectionSettings.h"
#include "data/net/ProxySettings.h"

class SettingsStore;

// The five connection settings of "DBParams_" + computer name, read through
// the store at every call.
class StoreConnectionSettings final : public IConnectionSettings
{
public:
    StoreConnectionSettings(SettingsStore &store, QString programDir);
    ConnectionParams connectionParams() override;
    // A first start (no file, or an intact regparams.xml that names no
    // database for any computer), or a name marked for creation. A file with
    // only other computers' connections (a renamed computer, a copied program
    // folder) makes none, nor one whose section names this computer's
    // database: that database has gone and is not replaced by an empty one.
    bool allowsDatabaseCreation() override;
    // The database name given for this computer on the command line or in the
    // file or backup the settings came from.
    bool namesOwnDatabase() override;
    // Kept in regparams.xml alone ("DBCreate_" + computer name), never in the
    // database's table.
    void markCreation(const QString &dbName) override;
    void databaseOpened(const QString &dbName) override;
    // The name marked for creation, empty when none.
    QString markedCreation() const;

private:
    bool namesAnyDatabase() const;
    QString section() const;
    QString creationSection() const;

    SettingsStore &store_;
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
