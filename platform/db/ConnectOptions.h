#pragma once

#include <optional>
#include <QString>

namespace fb {

// How to reach a database: a local file (embedded engine) or "host:path" (server).
struct ConnectOptions
{
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString role;
    QString charset = QStringLiteral("WIN1251"); // connection character set (lc_ctype)
    // When set, the attachment switches the database's forced writes (owner or SYSDBA only).
    std::optional<bool> forcedWrites;
};

// A new database: created by the provider, SQL dialect 3.
struct CreateOptions : ConnectOptions
{
    int pageSize = 4096;
    QString defaultCharset = QStringLiteral("WIN1251");
    CreateOptions() { forcedWrites = true; } // every page write reaches the disk before the engine goes on
};

} // namespace fb
