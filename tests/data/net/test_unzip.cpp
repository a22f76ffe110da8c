/*
 * Exercises UnzipEntry on archives made by the zip writer. Success replaces the target, and a
 * missing entry empties it and answers false. Damaged or oversized input throws a ZipError, whose
 * kind failureOf returns.
 */
#include "data/net/UnzipEntry.h"
#include "platform/sys/ZipWriter.h"
#include <gtest/gtest.h>

using Kind = sys::ZipError::Kind;

namespace {
// cap defaults to the library's entry cap; passing a smaller one forces the TooLarge path.
Kind failureOf(const QByteArray &source, QByteArray &target, const QString &name, qint64 cap = sys::defaultZipEntryCap)
{
    try {
        UnzipEntry(source, target, name, cap);
    } catch (const sys::ZipError &e) {
        return e.kind();
    }
    // When nothing was thrown, the test fails here, and the caller's comparison of the returned
    // kind then fails as well.
    ADD_FAILURE() << "no error";
    return Kind::WriteFailed;
}
}

TEST(UnzipEntry, Outcomes)
{
    const QByteArray archive = sys::zipSingleEntry("etalon_names.xml", "<root/>");
    QByteArray target("old");
    EXPECT_TRUE(UnzipEntry(archive, target, "etalon_names.xml"));
    EXPECT_EQ(target, "<root/>");

    target = "old";
    // Entry names match case-sensitively: the upper-case name finds nothing, and the old target
    // content is cleared.
    EXPECT_FALSE(UnzipEntry(archive, target, "ETALON_NAMES.XML"));
    EXPECT_TRUE(target.isEmpty());

    target = "old";
    // Input that is not an archive throws before the target is touched, so "old" stays.
    EXPECT_EQ(failureOf("<html>error page</html>", target, "etalon_names.xml"), Kind::NotArchive);
    EXPECT_EQ(target, "old");

    target = "old";
    // A cap of 3 bytes is below the 7-byte entry, so TooLarge is thrown and the target is left
    // empty.
    EXPECT_EQ(failureOf(archive, target, "etalon_names.xml", 3), Kind::TooLarge);
    EXPECT_TRUE(target.isEmpty());
}

TEST(UnzipEntry, SourceAndTargetTheSameArray)
{
    QByteArray stream = sys::zipSingleEntry("KvironDesk.exe", QByteArray(50000, 'k'));
    // Source and target are one array, so the archive must be read through before the 50000
    // unpacked bytes replace it.
    ASSERT_TRUE(UnzipEntry(stream, stream, "KvironDesk.exe"));
    EXPECT_EQ(stream, QByteArray(50000, 'k'));
}
