#pragma once
#include <QByteArray>
#include <QString>

namespace fakews {

// A zip archive holding one deflated entry.
QByteArray zipOneEntry(const QString &entryName, const QByteArray &content);

// The content of the entry of a one-entry archive, empty when unreadable.
QByteArray unzipOnlyEntry(const QByteArray &archive, QString *entryName = nullptr);

}
