/*
 * Finds the program folder: the override made absolute and cleaned, else Qt's application folder,
 * else the folder of the executable behind /proc/self/exe when no application object exists yet.
 */
#include "platform/sys/ProgramFolder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sys {

QString programFolder(const Environment &env)
{
    if (env.programDir)
        return QDir::cleanPath(QDir(*env.programDir).absolutePath());
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString programFile(const QString &fileName, const Environment &env) { return programFolder(env) + QLatin1Char('/') + fileName; }

}
