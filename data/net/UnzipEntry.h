#pragma once
#include "platform/sys/ZipReader.h"
#include <QByteArray>
#include <QString>

// Unpacks the entry named exactly entryName of the zip archive in source
// into target and answers true. An archive without that entry empties target
// and answers false. Throws sys::ZipError when source is no archive (target
// left as it was) or the entry is damaged or larger than sizeCap (target
// emptied). source and target may be the same array.
bool UnzipEntry(const QByteArray &source, QByteArray &target, const QString &entryName, qint64 sizeCap = sys::defaultZipEntryCap);
