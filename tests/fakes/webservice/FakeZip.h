#pragma once
#include "platform/sys/ZipWriter.h"
#include <QByteArray>
#include <QString>

namespace fakews {

// A zip archive holding one deflated entry.
inline QByteArray zipOneEntry(const QString &entryName, const QByteArray &content) { return sys::zipSingleEntry(entryName, content); }

// The content of the first entry of an archive, empty when unreadable.
QByteArray unzipOnlyEntry(const QByteArray &archive, QString *entryName = nullptr);

}
