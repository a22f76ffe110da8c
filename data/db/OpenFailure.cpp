/*
 * Interprets the engine error from a failed open. reasonText maps it to a Russian message, while
 * saysMissing and allowsCreation decide whether the file is simply absent and whether a new one
 * may be made. Local names are also checked against the file system, while "host:path" names are
 * judged from the engine's message alone.
 */
#include "data/db/OpenFailure.h"

#include "data/db/EngineErrorCodes.h"

#include "platform/db/Error.h"

#include <QDir>
#include <QFileInfo>

namespace openfailure {
namespace {

using namespace enginecodes;


bool saysNoSuchFile(const QString &message) { return message.contains(QLatin1String("No such file"), Qt::CaseInsensitive); }

bool says(const QString &message, const char *text) { return message.contains(QLatin1String(text), Qt::CaseInsensitive); }

QString ioReason(const QString &message, const QString &file)
{
    if (saysNoSuchFile(message))
        return QStringLiteral("файл «%1» не найден").arg(file);
    if (says(message, "Permission denied"))
        return QStringLiteral("нет доступа к файлу «%1»").arg(file);
    if (says(message, "Is a directory"))
        return QStringLiteral("«%1» — папка, а не файл базы данных").arg(file);
    return QStringLiteral("ошибка ввода-вывода при открытии файла «%1»").arg(file);
}

}

QString reasonText(const fb::Error &error, const QString &databaseName)
{
    const QString &message = error.message();
    // The message text is tested before any code, so a "clumplet" failure reads as a damaged or
    // foreign file whatever code it carries.
    if (says(message, "clumplet"))
        return QStringLiteral("файл «%1» поврежден или не является базой данных").arg(databaseName);
    if (error.hasCode(kBadDbFormat))
        return QStringLiteral("файл «%1» не является базой данных Firebird или поврежден").arg(databaseName);
    if (error.hasCode(kCorrupt))
        return QStringLiteral("файл базы данных «%1» поврежден").arg(databaseName);
    if (error.hasCode(kBadOds))
        return QStringLiteral("файл «%1» создан несовместимой версией Firebird").arg(databaseName);
    if (error.hasCode(kIoError))
        return ioReason(message, databaseName);
    if (error.hasCode(kLogin))
        return QStringLiteral("неверное имя пользователя или пароль базы данных «%1»").arg(databaseName);
    if (error.hasCode(kNetworkError))
        return QStringLiteral("нет связи с сервером базы данных «%1»").arg(databaseName);
    return message;
}

bool isServerName(const QString &databaseName)
{
    // For "db1:/var/x.fdb" the colon is at index 3, so the name is a server name. "C:\x.fdb" has
    // its colon at 1 and "/a:b" starts with a slash, so both are local.
    const int colon = databaseName.indexOf(QLatin1Char(':'));
    // "C:..." style drive letters do not occur here; a colon after the first character
    // separates host and path.
    return colon > 1 && !databaseName.startsWith(QLatin1Char('/'));
}

bool saysMissing(const fb::Error &error, const QString &databaseName)
{
    // For a local name, the file must really be absent now, not just reported missing.
    return error.hasCode(kIoError) && saysNoSuchFile(error.message()) && (isServerName(databaseName) || !QFileInfo::exists(databaseName));
}

bool allowsCreation(const fb::Error &error, const QString &databaseName)
{
    if (!error.hasCode(kIoError))
        return false;
    // A server's folders cannot be checked from here, so only the engine's message decides.
    if (isServerName(databaseName))
        return saysNoSuchFile(error.message());
    const QFileInfo file(databaseName);
    // A missing local file counts only when its folder exists, so a creation never targets an
    // absent folder.
    return !file.exists() && file.absoluteDir().exists();
}

}
