#include "FakeZip.h"
#include "data/net/UnzipEntry.h"
#include <gtest/gtest.h>

TEST(UnzipEntry, Outcomes)
{
    const QByteArray archive = fakews::zipOneEntry("etalon_names.xml", "<root/>");
    QByteArray target("old");
    EXPECT_EQ(UnzipEntry(archive, target, "etalon_names.xml"), UnzipStatus::Ok);
    EXPECT_EQ(target, "<root/>");

    target = "old";
    EXPECT_EQ(UnzipEntry(archive, target, "ETALON_NAMES.XML"), UnzipStatus::NoSuchEntry);
    EXPECT_TRUE(target.isEmpty());

    target = "old";
    EXPECT_EQ(UnzipEntry("<html>error page</html>", target, "etalon_names.xml"), UnzipStatus::NotAnArchive);
    EXPECT_EQ(target, "old");

    target = "old";
    EXPECT_EQ(UnzipEntry(archive, target, "etalon_names.xml", 3), UnzipStatus::TooLarge);
    EXPECT_TRUE(target.isEmpty());
}

TEST(UnzipEntry, SourceAndTargetTheSameArray)
{
    QByteArray stream = fakews::zipOneEntry("KvironDesk.exe", QByteArray(50000, 'k'));
    ASSERT_EQ(UnzipEntry(stream, stream, "KvironDesk.exe"), UnzipStatus::Ok);
    EXPECT_EQ(stream, QByteArray(50000, 'k'));
}
