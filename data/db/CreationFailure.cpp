/*
 * Turns a failed database creation into a reason for the user, and removes what the creation left
 * behind. reasonText sorts the engine error by its code. For I/O errors, ioReason reads the
 * engine's English message to name the file or folder involved, using pathOf and folderOf to split
 * a server name. removePartMade deletes a local file through the file system, and attaches to and
 * drops a server file through the client.
 */
#include "data/db/CreationFailure.h"

#include "data/db/EngineErrorCodes.h"

#include "data/db/OpenFailure.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"

#include <QFile>
#include <QFileInfo>

namespace creationfailure {
namespace {

using namespace enginecodes;


// Matches the text anywhere in the engine's message, ignoring case.
bool says(const fb::Error &error, const char *text) { return error.message().contains(QLatin1String(text), Qt::CaseInsensitive); }

// The path of the file: after "host:" for a server, the name itself for a local file.
QString pathOf(const QString &dbName) { return openfailure::isServerName(dbName) ? dbName.mid(dbName.indexOf(QLatin1Char(':')) + 1) : dbName; }

// For "srv:/data/x.fdb" the folder is "/data". A path with no slash, or whose only slash comes
// first, gives "/".
QString folderOf(const QString &dbName)
{
    const QString path = pathOf(dbName);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? path.left(slash) : QStringLiteral("/");
}

QString ioReason(const fb::Error &error, const QString &dbName)
{
    const bool server = openfailure::isServerName(dbName);
    // Checked first, so a name already taken is reported as such rather than as a folder or rights
    // problem.
    if (fileExisted(error))
        return QStringLiteral("файл «%1» уже существует").arg(pathOf(dbName));
    if (says(error, "No such file"))
        return (server ? QStringLiteral("на сервере нет папки «%1»") : QStringLiteral("нет папки «%1»")).arg(folderOf(dbName));
    if (says(error, "Permission denied") || says(error, "Read-only file system"))
        return (server ? QStringLiteral("у сервера базы данных нет права записи в папку «%1»") : QStringLiteral("нет права записи в папку «%1»"))
            .arg(folderOf(dbName));
    if (says(error, "No space left"))
        return QStringLiteral("нет места на диске для файла «%1»").arg(pathOf(dbName));
    return QStringLiteral("ошибка ввода-вывода при создании файла «%1»").arg(pathOf(dbName));
}

}

bool fileExisted(const fb::Error &error) { return error.hasCode(kIoError) && says(error, "File exists"); }

QString reasonText(const fb::Error &error, const ConnectionParams &params)
{
    // Login, character set and network codes are tested before the I/O code. Anything unrecognised
    // keeps the engine's own message.
    if (error.hasCode(kLogin))
        return QStringLiteral("сервер не принял пользователя «%1» с этим паролем").arg(params.user);
    if (error.hasCode(kCharsetNotFound))
        return QStringLiteral("кодировка «%1» неизвестна серверу базы данных").arg(params.charset);
    if (error.hasCode(kNetworkError))
        return QStringLiteral("нет связи с сервером базы данных");
    if (error.hasCode(kIoError))
        return ioReason(error, params.dbName);
    return error.message();
}

QString removePartMade(fb::Client &client, const ConnectionParams &params)
{
    // A local name that is already gone counts as removed, so the call also succeeds when creation
    // failed before any file was written.
    if (!openfailure::isServerName(params.dbName)) {
        if (!QFileInfo::exists(params.dbName) || QFile::remove(params.dbName))
            return {};
        return QStringLiteral("файл «%1» не удалось удалить").arg(params.dbName);
    }
    // The character set may be what failed: the file is reached without one.
    fb::ConnectOptions options;
    options.database = params.dbName;
    options.user = params.user;
    options.password = params.password;
    options.charset = QStringLiteral("NONE");
    try {
        fb::Attachment partMade(client);
        partMade.connect(options);
        partMade.dropDatabase();
        return {};
    } catch (const fb::Error &error) {
        // Dropping a server file that was never made fails with this I/O error. Since nothing is
        // left, that counts as success.
        if (error.hasCode(kIoError) && says(error, "No such file"))
            return {};
        return QStringLiteral("файл «%1» на сервере не удалось удалить: %2").arg(pathOf(params.dbName), openfailure::reasonText(error, params.dbName));
    }
}

}
