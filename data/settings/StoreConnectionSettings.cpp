/*
 * Adapts SettingsStore to the connection and proxy interfaces, reading every value from the store
 * on each call rather than caching it. Connection settings live in "DBParams_" plus the computer
 * name, the database-creation mark in "DBCreate_" plus that name, proxy settings in "Internet_"
 * plus it. Creation is allowed for a marked name that is now configured, or for a first start
 * whose loaded settings name no database.
 */
#include "data/settings/StoreConnectionSettings.h"
#include "data/settings/SettingsStore.h"

#include <algorithm>

StoreConnectionSettings::StoreConnectionSettings(SettingsStore &store, QString programDir) : store_(store), programDir_(std::move(programDir)) {}

QString StoreConnectionSettings::section() const { return "DBParams_" + store_.computerName(); }

QString StoreConnectionSettings::creationSection() const { return "DBCreate_" + store_.computerName(); }

ConnectionParams StoreConnectionSettings::connectionParams()
{
    // Each of the five values falls back separately to the default for the program folder.
    const ConnectionParams d = defaultConnectionParams(programDir_);
    const QString section = this->section();
    return {store_.GetParam(section, QStringLiteral("DBName"), d.dbName), store_.GetParam(section, QStringLiteral("DBUser"), d.user),
            store_.GetParam(section, QStringLiteral("DBPassword"), d.password), store_.GetParam(section, QStringLiteral("DBCharset"), d.charset),
            store_.GetParam(section, QStringLiteral("DBDLLName"), d.clientLibrary)};
}

bool StoreConnectionSettings::namesAnyDatabase() const
{
    const QStringList sections = store_.sectionNames();
    return std::any_of(sections.cbegin(), sections.cend(), [this](const QString &section) {
        // hasValue includes the command line and the connected table, not only the file, for the
        // sections it covers.
        return section.startsWith(QLatin1String("DBParams"), Qt::CaseInsensitive) && store_.hasValue(section, QStringLiteral("DBName"));
    });
}

bool StoreConnectionSettings::namesOwnDatabase() { return store_.hasValue(section(), QStringLiteral("DBName")); }

QString StoreConnectionSettings::markedCreation() const { return store_.GetParam(creationSection(), QStringLiteral("DBName"), QString()); }

void StoreConnectionSettings::markCreation(const QString &dbName) { store_.setFileParam(creationSection(), QStringLiteral("DBName"), dbName); }

void StoreConnectionSettings::databaseOpened(const QString &dbName)
{
    // The mark is dropped only when the file holds it and the opened database is the one marked;
    // opening another database keeps it.
    if (!store_.hasFileValue(creationSection(), QStringLiteral("DBName")))
        return;
    if (markedCreation() == dbName)
        store_.removeSection(creationSection());
}

bool StoreConnectionSettings::allowsDatabaseCreation()
{
    const QString marked = markedCreation();
    // Example: markCreation("new.fdb") earlier and DBName now "new.fdb" allows creation before any
    // other check.
    if (!marked.isEmpty() && marked == connectionParams().dbName)
        return true;
    // This computer's own DBName in the file means its database once existed, so none is created
    // in its place.
    if (store_.hasFileValue(section(), QStringLiteral("DBName")))
        return false;
    switch (store_.startSource()) {
    case SettingsFile::Source::FirstStart: return true;
    // An intact file allows creation only when no "DBParams…" section names a database, for this
    // computer or any other.
    case SettingsFile::Source::File: return !namesAnyDatabase();
    case SettingsFile::Source::Backup:
    // Settings restored from a backup or from defaults never allow creation.
    case SettingsFile::Source::Defaults: break;
    }
    return false;
}

net::ProxyConfig StoreProxySettings::proxyConfig() const
{
    const QString section = "Internet_" + store_.computerName();
    net::ProxyConfig c;
    // Only the exact text "1" turns the proxy on; the port stays text, "3128" by default.
    c.useProxy = store_.GetParam(section, QStringLiteral("Использовать прокси-сервер"), QStringLiteral("0")) == QLatin1String("1");
    c.host = store_.GetParam(section, QStringLiteral("Адрес прокси-сервера"), QString());
    c.port = store_.GetParam(section, QStringLiteral("Порт прокси-сервера"), QStringLiteral("3128"));
    c.user = store_.GetParam(section, QStringLiteral("Пользователь прокси-сервера"), QString());
    c.password = store_.GetParam(section, QStringLiteral("Пароль пользователя прокси-сервера"), QString());
    return c;
}
