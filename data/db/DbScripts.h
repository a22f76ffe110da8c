#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// The embedded database scripts and the markers of the upgrade script.
namespace dbscripts {

// The schema version that the upgrade script ends at.
inline constexpr int kCurrentVersion = 50;

QString creationScript();
QString upgradeScript();

// "/* Обновление после версии N */": the line that starts step N.
QString upgradeMarker(int version);
// The line, trimmed of blanks at both ends, is exactly the marker of `version`.
bool isUpgradeMarker(const QString &line, int version);

// Drops the lines before the marker of `version` and answers what is left (from the
// marker on; empty when there is no such marker). `onLine` runs once per line looked at.
QStringList linesFromMarker(QStringList lines, int version, const std::function<void()> &onLine = {});

// A hash of both scripts: changes whenever either does.
QByteArray scriptsHash();

}
