#pragma once
#include <QByteArray>
#include <QString>

enum class UnzipStatus { Ok, NotAnArchive, NoSuchEntry, TooLarge };

inline constexpr qint64 kDefaultUnzipSizeCap = 256LL * 1024 * 1024;

// Unpacks the entry named exactly entryName of the zip archive in source
// into target. Ok: target holds the entry. NoSuchEntry / TooLarge: target is
// emptied. NotAnArchive: target is left as it was. source and target may be
// the same array.
UnzipStatus UnzipEntry(const QByteArray &source, QByteArray &target, const QString &entryName,
                       qint64 sizeCap = kDefaultUnzipSizeCap);
