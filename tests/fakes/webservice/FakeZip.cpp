#include "FakeZip.h"
#include <QBuffer>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace fakews {

QByteArray zipOneEntry(const QString &entryName, const QByteArray &content)
{
    QByteArray archive;
    QBuffer buffer(&archive);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return {};
    QuaZipFile file(&zip);
    if (file.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName))) {
        file.write(content);
        file.close();
    }
    zip.close();
    return archive;
}

QByteArray unzipOnlyEntry(const QByteArray &archive, QString *entryName)
{
    QByteArray copy = archive;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip) || !zip.goToFirstFile())
        return {};
    if (entryName)
        *entryName = zip.getCurrentFileName();
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}
