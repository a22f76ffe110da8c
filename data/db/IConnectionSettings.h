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
    // False when the database name stands on its default although the real
    // one may be elsewhere (settings file lost with no usable backup, or a
    // file naming only other computers' databases): no database may then be
    // created.
    virtual bool allowsDatabaseCreation() { return true; }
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
