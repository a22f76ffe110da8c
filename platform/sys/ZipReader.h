#pragma once
#include "platform/sys/ZipError.h"
#include <QByteArray>
#include <QString>

namespace sys {

// Largest entry readZipEntry() unpacks unless told otherwise.
inline constexpr qint64 defaultZipEntryCap = 256LL * 1024 * 1024;

// Unpacks the entry named exactly `entryName` of the zip archive `archive` into
// memory; nothing is written to disk. Throws ZipError: NotArchive, MissingEntry,
// NotAFile (a link or a folder), TooLarge (the entry unpacks to more than `maxSize`
// bytes) or Damaged.
QByteArray readZipEntry(const QByteArray &archive, const QString &entryName, qint64 maxSize = defaultZipEntryCap);

}
