/*
 * Tests the single-entry ZIP writer and `readZipEntry` on archives held in memory. Archives made
 * by `zipSingleEntry` are read back, opened with QuaZip to check how they are stored, or changed
 * byte by byte to break them. Each failure raises `sys::ZipError`, and `kindOf` reduces it to its
 * `Kind`. Size caps, headers that state a false size, damaged data and non-file Unix modes are
 * each refused with their own kind.
 */
#include "tests/common/FileTraps.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/ZipReader.h"
#include "platform/sys/ZipWriter.h"
#include <QBuffer>
#include <gtest/gtest.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

using Kind = sys::ZipError::Kind;

QByteArray sampleText()
{
    // Two hundred nearly identical lines in Windows-1251, repetitive enough that deflate shrinks
    // them below half their size.
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += sys::toWindows1251(QStringLiteral("%1;Анальгин табл. 500мг №10;12,50\r\n").arg(i));
    return text;
}

// Expects `readZipEntry` to throw. It checks that the message is not empty and returns the error's
// kind.
Kind kindOf(const QByteArray &archive, const QString &entry, qint64 cap = sys::defaultZipEntryCap)
{
    try {
        sys::readZipEntry(archive, entry, cap);
    } catch (const sys::ZipError &error) {
        EXPECT_FALSE(error.message().isEmpty());
        return error.kind();
    }
    ADD_FAILURE() << "no error for " << entry.toStdString();
    // When nothing is thrown, the test fails and returns a kind that none of these tests expect,
    // so the caller's comparison fails too.
    return Kind::WriteFailed;
}

TEST(Zip, EntryWrittenIsReadBackDeflated)
{
    const QByteArray text = sampleText();
    const QByteArray archive = sys::zipSingleEntry(QStringLiteral("OstatokData.txt"), text);

    // An archive starts with the ZIP local file header signature.
    EXPECT_TRUE(archive.startsWith("PK\x03\x04"));
    EXPECT_LT(archive.size(), text.size() / 2);
    EXPECT_EQ(sys::readZipEntry(archive, QStringLiteral("OstatokData.txt")), text);
}

TEST(Zip, WrittenArchiveHoldsOneDeflatedEntry)
{
    QBuffer buffer;
    buffer.setData(sys::zipSingleEntry(QStringLiteral("SalesData.txt"), sampleText()));
    QuaZip zip(&buffer);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    EXPECT_EQ(zip.getFileNameList(), QStringList{QStringLiteral("SalesData.txt")});
    ASSERT_TRUE(zip.goToFirstFile());
    QuaZipFileInfo64 info;
    ASSERT_TRUE(zip.getCurrentFileInfo(&info));
    EXPECT_EQ(info.method, Z_DEFLATED);
    // Bit 0 of the general-purpose flags marks an encrypted entry.
    EXPECT_FALSE(info.flags & 1) << "encrypted";
}

TEST(Zip, EmptyEntryRoundTrips)
{
    const QByteArray archive = sys::zipSingleEntry(QStringLiteral("empty.txt"), {});
    EXPECT_TRUE(sys::readZipEntry(archive, QStringLiteral("empty.txt")).isEmpty());
}

TEST(Zip, EntryIsFoundOnlyByItsExactName)
{
    const QByteArray archive = sys::zipSingleEntry(QStringLiteral("KvironSync.exe"), "binary");
    EXPECT_EQ(kindOf(archive, QStringLiteral("KvironDesk.exe")), Kind::MissingEntry);
    // Names are matched case-sensitively and with their extension.
    EXPECT_EQ(kindOf(archive, QStringLiteral("kvironsync.exe")), Kind::MissingEntry);
    EXPECT_EQ(kindOf(archive, QStringLiteral("KvironSync")), Kind::MissingEntry);
}

TEST(Zip, BytesThatAreNoArchiveAreRefused)
{
    EXPECT_EQ(kindOf(QByteArray(), QStringLiteral("a")), Kind::NotArchive);
    EXPECT_EQ(kindOf(QByteArrayLiteral("<html>502 Bad Gateway</html>"), QStringLiteral("a")), Kind::NotArchive);
    const QByteArray archive = sys::zipSingleEntry(QStringLiteral("a"), sampleText());
    // Half an archive loses the central directory stored at its end and is refused as no archive
    // at all.
    EXPECT_EQ(kindOf(archive.left(archive.size() / 2), QStringLiteral("a")), Kind::NotArchive);
}

TEST(Zip, EntryLargerThanTheCapIsRefused)
{
    const QByteArray text = sampleText();
    const QByteArray archive = sys::zipSingleEntry(QStringLiteral("etalon_names.xml"), text);

    // The cap is inclusive: one byte below the entry's size is refused, exactly its size is read.
    EXPECT_EQ(kindOf(archive, QStringLiteral("etalon_names.xml"), text.size() - 1), Kind::TooLarge);
    EXPECT_EQ(sys::readZipEntry(archive, QStringLiteral("etalon_names.xml"), text.size()), text);
}

// Sets the uncompressed size that both headers of the only entry declare.
QByteArray withDeclaredSize(QByteArray archive, quint32 size)
{
    // Overwrites the 32-bit little-endian uncompressed size in the first header with the given
    // signature. That field is at offset 22 in the local header and at 24 in the central directory
    // entry.
    const auto patch = [&](const QByteArray &signature, int sizeOffset) {
        const qsizetype at = archive.indexOf(signature);
        ASSERT_GE(at, 0);
        for (int i = 0; i < 4; ++i)
            archive[at + sizeOffset + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    };
    patch(QByteArrayLiteral("PK\x03\x04"), 22);
    patch(QByteArrayLiteral("PK\x01\x02"), 24);
    return archive;
}

TEST(Zip, EntryThatUnpacksToMoreThanItsHeaderSaysIsNotTrusted)
{
    const QByteArray text = sampleText();
    const QByteArray lying = withDeclaredSize(sys::zipSingleEntry(QStringLiteral("a.txt"), text), 10);

    // The headers claim 10 bytes and the cap is 100, but the data inflates to thousands. The
    // reader may stop at the cap or find the mismatch.
    const Kind kind = kindOf(lying, QStringLiteral("a.txt"), 100);
    EXPECT_TRUE(kind == Kind::TooLarge || kind == Kind::Damaged);
}

TEST(Zip, DamagedDataIsAnError)
{
    QByteArray archive = sys::zipSingleEntry(QStringLiteral("a.txt"), sampleText());
    const auto le16 = [&](int at) { return quint8(archive[at]) | quint8(archive[at + 1]) << 8; };
    // The local header's fixed part is 30 bytes, and the name and extra-field lengths are stored
    // at offsets 26 and 28. Data starts after all three.
    const qsizetype dataStart = 30 + le16(26) + le16(28); // local header, name, extra field
    // Flips bits in 30 bytes of the compressed stream, so inflating or the CRC check fails.
    for (qsizetype i = dataStart + 10; i < dataStart + 40; ++i)
        archive[i] = static_cast<char>(archive[i] ^ 0x5a);
    EXPECT_EQ(kindOf(archive, QStringLiteral("a.txt")), Kind::Damaged);
}

TEST(Zip, OnlyAFileEntryIsRead)
{
    const QByteArray archive = sys::zipSingleEntry(QStringLiteral("KvironDesk"), "/usr/bin/sh");
    const struct
    {
        quint32 mode;
        bool file;
    } cases[] = {{0100755, true}, {0100644, true}, {0644, true}, {0120777, false}, {040755, false}, {020644, false}};
    for (const auto &c : cases) {
        const QByteArray marked = testenv::withUnixMode(archive, c.mode);
        if (c.file) {
            EXPECT_EQ(sys::readZipEntry(marked, QStringLiteral("KvironDesk")), "/usr/bin/sh") << std::oct << c.mode;
        } else {
            EXPECT_EQ(kindOf(marked, QStringLiteral("KvironDesk")), Kind::NotAFile) << std::oct << c.mode;
        }
    }
}

}
