/*
 * Translates sys::readZipEntry's exceptions: only a missing entry becomes false, and every other
 * ZipError kind is rethrown.
 */
#include "data/net/UnzipEntry.h"

bool UnzipEntry(const QByteArray &source, QByteArray &target, const QString &entryName, qint64 sizeCap)
{
    try {
        // The whole entry is read before target is assigned.
        target = sys::readZipEntry(source, entryName, sizeCap);
        return true;
    } catch (const sys::ZipError &error) {
        if (error.kind() == sys::ZipError::Kind::NotArchive)
            throw;
        target.clear();
        if (error.kind() == sys::ZipError::Kind::MissingEntry)
            return false;
        throw;
    }
}
