/*
 * Test helpers over files: whole-file read as an optional, whole-file write checked by gtest
 * assertions, and the permission bits of a path read through stat.
 */
#include "tests/workplace/support/TestFiles.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace testfiles {

std::optional<QByteArray> contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void put(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

int modeOf(const QString &path)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The 07777 mask drops the file-type bits, so a plain executable file reads 0755.
    return int(info.st_mode & 07777);
}

}
