/*
 * Builds a deflated one-entry zip archive in a QByteArray over a QBuffer, with UTF-8 entry names.
 * Each QuaZip step that reports failure throws the same WriteFailed error.
 */
#include "platform/sys/ZipWriter.h"
#include <QBuffer>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

namespace sys {

QByteArray zipSingleEntry(const QString &entryName, const QByteArray &content)
{
    const auto failed = [&] { return ZipError(ZipError::Kind::WriteFailed, QStringLiteral("Не удалось упаковать \"%1\" в архив").arg(entryName)); };
    QByteArray archive;
    {
        QBuffer buffer(&archive);
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            throw failed();
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName), nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION))
            throw failed();
        if (file.write(content) != content.size())
            throw failed();
        file.close();
        if (file.getZipError() != ZIP_OK)
            throw failed();
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            throw failed();
    }
    return archive;
}

}
