#pragma once
#include <QString>

namespace fb {

struct BackupOptions
{
    QString server;     // empty: this machine's engine; else the host ("localhost" is TCP)
    QString database;   // database path on that machine
    QString backupFile; // backup file path on that machine
    QString user = QStringLiteral("SYSDBA");
    QString password;
    bool ignoreLimbo = true;
    bool nonTransportable = true;
    bool verbose = true;
};

} // namespace fb
