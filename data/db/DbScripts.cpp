/*
 * Reads the creation and upgrade scripts from the Qt resources and finds the version markers that
 * split the upgrade script into steps.
 */
#include "data/db/DbScripts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

namespace dbscripts {
namespace {

QString resourceText(const QString &path)
{
    QFile file(path);
    // An unreadable resource gives an empty script rather than an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

}

QString creationScript() { return resourceText(QStringLiteral(":/db/create.sql")); }

QString upgradeScript() { return resourceText(QStringLiteral(":/db/upgrade.sql")); }

QString upgradeMarker(int version) { return QStringLiteral("/* Обновление после версии ") + QString::number(version) + QStringLiteral(" */"); }

bool isUpgradeMarker(const QString &line, int version) { return line.trimmed() == upgradeMarker(version); }

QStringList linesFromMarker(QStringList lines, int version, const std::function<void()> &onLine)
{
    // onLine also runs for the marker line itself: with lines A, B and then the marker, it runs
    // three times.
    while (!lines.isEmpty()) {
        if (onLine)
            onLine();
        if (isUpgradeMarker(lines.first(), version))
            break;
        lines.removeFirst();
    }
    return lines;
}

QByteArray scriptsHash()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(creationScript().toUtf8());
    hash.addData(upgradeScript().toUtf8());
    // Keeps the first 16 hex digits, which are 8 of the 32 digest bytes.
    return hash.result().toHex().left(16);
}

}
