#pragma once
#include <QString>

#include <utility>

// The five connection settings of a workstation (section "DBParams_" + computer name).
struct ConnectionParams
{
    QString dbName;        // DBName: local path, or "host:path" for a server
    QString user;          // DBUser
    QString password;      // DBPassword (plain, already unprotected)
    QString charset;       // DBCharset
    QString clientLibrary; // DBDLLName: ".dll" names mean the system's libfbclient
};

// Defaults when a key is absent everywhere.
inline constexpr const char *kDefaultDBFileName = "Zizudivezur.fdb";
inline constexpr const char *kDefaultDBUser = "SYSDBA";
inline constexpr const char *kDefaultDBPassword = "zolvquent";
inline constexpr const char *kDefaultDBCharset = "WIN1251";
inline constexpr const char *kDefaultDBClientLibrary = "gds32.dll";

// Defaults with the database file in programDir.
ConnectionParams defaultConnectionParams(const QString &programDir);

// Source of the connection settings. Read again before every connect, so a
// change made on the settings form takes effect at the next open.
class IConnectionSettings
{
public:
    virtual ~IConnectionSettings() = default;
    // The five values through the usual lookup order (command line, settings
    // table, settings document), each falling back to its default.
    virtual ConnectionParams connectionParams() = 0;
    // Whether a database may be made at the configured name when none is
    // there: false when the name stands on its default although the real one
    // may be elsewhere (settings file lost with no usable backup, or a file
    // naming only other computers' databases), and when the settings name a
    // database of this computer that has gone (a share not mounted, a disk
    // replaced, a file moved) unless that name was chosen for a new one.
    virtual bool allowsDatabaseCreation() { return true; }
    // True when the name is this computer's own setting, not a default.
    virtual bool namesOwnDatabase() { return false; }
    // A new database is to be made at dbName: later starts may make it there
    // too, until a database was opened at that name.
    virtual void markCreation(const QString &dbName) { static_cast<void>(dbName); }
    // A database was opened at dbName: a creation marked there is done.
    virtual void databaseOpened(const QString &dbName) { static_cast<void>(dbName); }
};

// Stand-in that always answers the defaults (no settings store).
class DefaultConnectionSettings final : public IConnectionSettings
{
public:
    explicit DefaultConnectionSettings(QString programDir) : programDir_(std::move(programDir)) {}
    ConnectionParams connectionParams() override { return defaultConnectionParams(programDir_); }

private:
    QString programDir_;
};
