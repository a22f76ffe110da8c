/*
 * Reads back the first entry of a zip archive held in memory, so tests can check archives the fake
 * service or the code under test produced.
 */
#include "tests/fakes/webservice/FakeZip.h"
#include <QBuffer>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace fakews {

QByteArray unzipOnlyEntry(const QByteArray &archive, QString *entryName)
{
    // QBuffer needs a non-const byte array, so the archive is copied before QuaZip reads through
    // the buffer.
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
