#include "data/net/UnzipEntry.h"
#include <QBuffer>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

UnzipStatus UnzipEntry(const QByteArray &source, QByteArray &target, const QString &entryName, qint64 sizeCap)
{
    QByteArray archive = source;
    QBuffer buffer(&archive);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return UnzipStatus::NotAnArchive;
    target.clear();
    if (!zip.setCurrentFile(entryName, QuaZip::csSensitive))
        return UnzipStatus::NoSuchEntry;
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info) || static_cast<qint64>(info.uncompressedSize) > sizeCap)
        return UnzipStatus::TooLarge;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return UnzipStatus::NotAnArchive;
    QByteArray content = file.read(sizeCap + 1);
    const bool intact = file.getZipError() == UNZ_OK;
    file.close();
    if (content.size() > sizeCap)
        return UnzipStatus::TooLarge;
    if (!intact || file.getZipError() != UNZ_OK)
        return UnzipStatus::NotAnArchive;
    target = std::move(content);
    return UnzipStatus::Ok;
}
