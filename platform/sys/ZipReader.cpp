/*
 * Unpacks one named entry of an in-memory zip archive with QuaZip over a QBuffer, and turns each
 * failure into a ZipError of the matching kind. readZipEntry checks, in order, that the bytes open
 * as an archive, that the entry exists with exactly that case, that its header reads, that it is a
 * plain file and that its declared size fits the cap. readCapped then reads the entry in 64 KiB
 * chunks under the same cap, and the error status after closing marks damaged data.
 */
#include "platform/sys/ZipReader.h"
#include <QBuffer>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace sys {

namespace {

[[noreturn]] void fail(ZipError::Kind kind, const QString &message) { throw ZipError(kind, message); }

QString tooLarge(const QString &entryName) { return QStringLiteral("Файл \"%1\" в архиве больше допустимого размера").arg(entryName); }

QString damaged(const QString &entryName) { return QStringLiteral("Файл \"%1\" в архиве повреждён").arg(entryName); }

// A link, a folder or a device entry: its data is no file's content. Only archives
// made on Unix say so, in the upper half of the external attributes; DOS-style
// attributes mark a folder only.
bool notAFile(const QuaZipFileInfo64 &info)
{
    constexpr quint32 kDosFolder = 0x10;
    constexpr quint32 kTypeMask = 0170000, kRegular = 0100000;
    // The upper 16 bits of the external attributes hold the Unix mode. A high byte of 3 in the
    // version-made-by field means Unix. For example, a symlink's mode 0120777 masks to 0120000,
    // which is not regular, so it is refused. A mode of 0 leaves the DOS folder bit to decide.
    const quint32 unixMode = info.externalAttr >> 16;
    const bool madeOnUnix = (info.versionCreated >> 8) == 3;
    if (madeOnUnix && (unixMode & kTypeMask) != 0 && (unixMode & kTypeMask) != kRegular)
        return true;
    return (info.externalAttr & kDosFolder) != 0;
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
        // The check comes before appending, so content never grows past maxSize. For example, with
        // a cap of 100 000 and 65 536 bytes held, the next 65 536 bytes fail without being
        // appended.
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
    if (!zip.getCurrentFileInfo(&info))
        fail(ZipError::Kind::Damaged, damaged(entryName));
    if (notAFile(info))
        fail(ZipError::Kind::NotAFile, QStringLiteral("\"%1\" в архиве не файл, а ссылка или папка").arg(entryName));
    if (info.uncompressedSize > static_cast<quint64>(maxSize))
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
