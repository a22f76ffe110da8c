/*
 * Builds the fallback connection settings, joining the default database file name to the program
 * folder with QDir::filePath.
 */
#include "data/db/IConnectionSettings.h"

#include <QDir>

ConnectionParams defaultConnectionParams(const QString &programDir)
{
    ConnectionParams p;
    p.dbName = QDir(programDir).filePath(QString::fromLatin1(kDefaultDBFileName));
    p.user = QString::fromLatin1(kDefaultDBUser);
    p.password = QString::fromLatin1(kDefaultDBPassword);
    p.charset = QString::fromLatin1(kDefaultDBCharset);
    p.clientLibrary = QString::fromLatin1(kDefaultDBClientLibrary);
    return p;
}
