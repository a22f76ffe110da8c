/*
 * Exercises AsideFile, which writes to a side path and renames it onto the target, and
 * openOwnFile, which opens or creates a regular file. Both run against leftovers and symbolic
 * links planted by testenv. The tests check that the target keeps its old content until the
 * rename, gets exactly the requested mode and ends as a regular file. They also check that side
 * files left unrenamed, or whose rename failed, are removed, and that links, folders and pipes are
 * never written through.
 */
#include "tests/common/FileTraps.h"
#include "platform/sys/AsideFile.h"
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <optional>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

int modeOf(const QString &path)
{
    struct stat st
    {};
    // lstat reports a link's own mode. The 07777 mask keeps the set-id and sticky bits, so the
    // mode is compared exactly.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

TEST(AsideFile, ReplacesTheTargetWithExactlyItsModeAndNeverThroughALink)
{
    for (const bool linkPlanted : {false, true}) {
        QTemporaryDir dir;
        const QString target = dir.filePath("file"), aside = dir.filePath("file.tmp");
        put(target, "old");
        std::optional<testenv::PlantedLink> link;
        if (linkPlanted) {
            link.emplace(aside);
            ASSERT_TRUE(link->planted());
        } else {
            put(aside, "left by a killed writer");
        }
        // Under umask 077 a requested 0755 would become 0700, so the 0755 check below shows the
        // mode is set explicitly. The umask is restored before any ASSERT can return early.
        const mode_t previous = ::umask(077);
        sys::AsideFile file(aside, 0755);
        const bool written = file.write("new");
        ::umask(previous);
        ASSERT_TRUE(written) << file.error().toStdString();
        // Writing touches only the side file; the target changes only at the rename.
        EXPECT_EQ(contentOf(target), "old");
        ASSERT_TRUE(file.renameTo(target)) << file.error().toStdString();
        EXPECT_EQ(contentOf(target), "new");
        EXPECT_TRUE(testenv::isRegularFile(target));
        EXPECT_EQ(modeOf(target), 0755);
        EXPECT_FALSE(QFile::exists(aside));
        if (link) {
            EXPECT_TRUE(link->targetUntouched());
        }
    }
}

TEST(AsideFile, WhatIsNotRenamedGoesAndAFailureSaysWhy)
{
    QTemporaryDir dir;
    {
        sys::AsideFile file(dir.filePath("a.tmp"), 0644);
        ASSERT_TRUE(file.write("x"));
    }
    // Destroying an AsideFile that was never renamed removes its side file.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    sys::AsideFile nowhere(dir.filePath("missing/a.tmp"), 0644);
    EXPECT_FALSE(nowhere.write("x"));
    EXPECT_FALSE(nowhere.error().isEmpty());

    sys::AsideFile unmoved(dir.filePath("b.tmp"), 0644);
    ASSERT_TRUE(unmoved.write("x"));
    EXPECT_FALSE(unmoved.renameTo(dir.filePath("missing/b")));
    EXPECT_FALSE(unmoved.error().isEmpty());
    // A failed rename also removes the side file.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(OwnFile, OpensARegularFileAsItIsAndALinkNever)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("journal");
    bool created = false;

    int fd = sys::openOwnFile(path, O_WRONLY | O_APPEND, 0600, &created);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(::write(fd, "one", 3), 3);
    ::close(fd);
    EXPECT_EQ(modeOf(path), 0600);

    fd = sys::openOwnFile(path, O_WRONLY | O_APPEND, 0600, &created);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(created);
    EXPECT_EQ(::write(fd, "two", 3), 3);
    ::close(fd);
    EXPECT_EQ(contentOf(path), "onetwo");

    ASSERT_TRUE(QFile::remove(path));
    testenv::PlantedLink link(path);
    ASSERT_TRUE(link.planted());
    // With a link planted at the path, the open reports created and leaves the link's target as it
    // was. The link was therefore replaced by a fresh regular file rather than followed.
    fd = sys::openOwnFile(path, O_WRONLY | O_TRUNC, 0600, &created);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(::write(fd, "mine", 4), 4);
    ::close(fd);
    EXPECT_TRUE(link.targetUntouched());
    EXPECT_TRUE(testenv::isRegularFile(path));
    EXPECT_EQ(contentOf(path), "mine");

    // A folder or a pipe there is not opened, and stays.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // The created pointer may be left out. A folder or a FIFO yields a negative descriptor.
    EXPECT_LT(sys::openOwnFile(dir.filePath("folder"), O_WRONLY, 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
    EXPECT_LT(sys::openOwnFile(dir.filePath("pipe"), O_WRONLY, 0600), 0);
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
}

}
