/*
 * Helpers that set file-system traps for tests. They plant a symbolic link to a file with known
 * content in a separate temporary folder, check that a path is a regular file and not a link, mark
 * a zip entry as a Unix file of a chosen mode, and give a path to user and group 65534.
 */
#include "tests/common/FileTraps.h"
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace testenv {

namespace {
const QByteArray kTargetContent = "target of a planted link\n";
}

PlantedLink::PlantedLink(const QString &path) : target_(outside_.filePath(QStringLiteral("target")))
{
    QFile target(target_);
    // True only when the whole content was written. After that the link is made, and symlink fails
    // if `path` already exists.
    planted_ = target.open(QIODevice::WriteOnly) && target.write(kTargetContent) == kTargetContent.size();
    target.close();
    planted_ = planted_ && ::symlink(QFile::encodeName(target_).constData(), QFile::encodeName(path).constData()) == 0;
}

bool PlantedLink::targetUntouched() const
{
    QFile target(target_);
    return target.open(QIODevice::ReadOnly) && target.readAll() == kTargetContent;
}

bool isRegularFile(const QString &path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QByteArray withUnixMode(QByteArray archive, quint32 unixMode)
{
    // Finds the first central directory header. Its fixed part is 46 bytes, and both offsets used
    // below fall inside it.
    const qsizetype at = archive.indexOf(QByteArrayLiteral("PK\x01\x02"));
    if (at < 0 || archive.size() < at + 46)
        return {};
    // Offset 5 is the high byte of "version made by", and 3 marks Unix. Offset 38 holds the four
    // external attribute bytes, little-endian, with the Unix mode in the upper 16 bits.
    archive[at + 5] = 3; // version made by: Unix
    const quint32 attributes = unixMode << 16;
    for (int i = 0; i < 4; ++i)
        archive[at + 38 + i] = char((attributes >> (8 * i)) & 0xff);
    return archive;
}

// Uses lchown, so a link itself changes owner, not its target. The call is tried only when the
// effective user is root.
bool giveToAnotherAccount(const QString &path) { return ::geteuid() == 0 && ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0; }

}
