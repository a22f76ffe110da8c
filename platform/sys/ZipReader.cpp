#include "ZipReader.h"
#include <QBuffer>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace sys {

namespace {

[[noreturn]] void fail(ZipError::Kind kind, const QString &message) { throw ZipError(kind, message); }

QString tooLarge(const QString &entryName)
{
    return QStringLiteral("Файл \"%1\" в архиве больше допустимого размера").arg(entryName);
}

QString damaged(const QString &entryName)
{
    return QStringLiteral("Файл \"%1\" в архиве повреждён").arg(entryName);
}

QByteArray readCapped(QuaZipFile &file, const QString &entryName, qint64 maxSize)
{
    QByteArray content;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0)
            fail(ZipError::Kind::Damaged, damaged(entryName));
        if (got == 0)
            break;
        if (content.size() + got > maxSize)
            fail(ZipError::Kind::TooLarge, tooLarge(entryName));
        content.append(chunk, got);
    }
    return content;
}

}

QByteArray readZipEntry(const QByteArray &archive, const QString &entryName, qint64 maxSize)
{
    QBuffer buffer;
    buffer.setData(archive);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        fail(ZipError::Kind::NotArchive, QStringLiteral("Данные не являются zip-архивом"));
    if (!zip.setCurrentFile(entryName, QuaZip::csSensitive))
        fail(ZipError::Kind::MissingEntry, QStringLiteral("В архиве нет файла \"%1\"").arg(entryName));

    QuaZipFileInfo64 info;
    if (zip.getCurrentFileInfo(&info) && info.uncompressedSize > static_cast<quint64>(maxSize))
        fail(ZipError::Kind::TooLarge, tooLarge(entryName));

    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        fail(ZipError::Kind::Damaged, damaged(entryName));
    // The header's size may lie: the cap also holds while unpacking.
    QByteArray content = readCapped(file, entryName, maxSize);
    file.close();
    if (file.getZipError() != UNZ_OK)
        fail(ZipError::Kind::Damaged, damaged(entryName));
    return content;
}

}
