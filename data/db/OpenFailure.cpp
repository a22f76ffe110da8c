#include "data/db/OpenFailure.h"

#include "platform/db/Error.h"

#include <QDir>
#include <QFileInfo>

namespace openfailure {
namespace {

constexpr std::intptr_t kIoError = 335544344; // isc_io_error

bool saysNoSuchFile(const QString &message)
{
    return message.contains(QLatin1String("No such file"), Qt::CaseInsensitive);
}

}

bool isServerName(const QString &databaseName)
{
    const int colon = databaseName.indexOf(QLatin1Char(':'));
    // "C:..." style drive letters do not occur here; a colon after the first character
    // separates host and path.
    return colon > 1 && !databaseName.startsWith(QLatin1Char('/'));
}

bool allowsCreation(const fb::Error &error, const QString &databaseName)
{
    if (!error.hasCode(kIoError))
        return false;
    if (isServerName(databaseName))
        return saysNoSuchFile(error.message());
    const QFileInfo file(databaseName);
    return !file.exists() && file.absoluteDir().exists();
}

}
