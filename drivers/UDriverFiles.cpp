/*
 * Writes driver files: text lines as Windows-1251 with CR LF, replacement of an existing path
 * through QSaveFile, and a new file under the first free name. The new file is written, flushed
 * and synced under a temporary name in the target folder, and only then given its final name.
 */
#include "drivers/UDriverFiles.h"

#include "platform/sys/CodePage.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int maxVariants = 1000;

// Gives `temp` the name `target` unless that name is taken: 0, EEXIST or another errno.
int claimName(const QString &temp, const QString &target)
{
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(target);
    // RENAME_NOREPLACE makes the rename fail with EEXIST rather than overwrite; errors other than
    // EINVAL or ENOSYS are answered as they are.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without a no-replace rename: a hard link fails on a taken name too.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

}

QByteArray kkm::windows1251Lines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += sys::toWindows1251(line) + "\r\n";
    return bytes;
}

bool kkm::replaceFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary and replaces the path only on commit, so a failed write
    // leaves the old file in place.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

QString kkm::writeNewFileAtomically(const QString &folder, const QString &baseName, const QString &suffix, const QByteArray &bytes, QString *error)
{
    const QDir dir(folder);
    QTemporaryFile temp(dir.filePath(QStringLiteral(".new-XXXXXX.tmp")));
    // Owner read and write, group and others read only.
    const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (!temp.open() || !temp.setPermissions(readable) || temp.write(bytes) != bytes.size() || !temp.flush() || ::fsync(temp.handle()) != 0) {
        if (error)
            *error = temp.errorString();
        return {};
    }
    for (int variant = 0; variant < maxVariants; ++variant) {
        // The names tried are base+suffix, then base_1+suffix up to base_999+suffix, e.g.
        // "check.txt", then "check_1.txt".
        const QString name = variant == 0 ? baseName + suffix : QStringLiteral("%1_%2%3").arg(baseName).arg(variant).arg(suffix);
        const QString target = dir.filePath(name);
        const int result = claimName(temp.fileName(), target);
        if (result == 0) {
            // Auto-removal is switched off once the file has its final name.
            temp.setAutoRemove(false);
            return target;
        }
        // Only a taken name moves on to the next variant; any other error stops the search.
        if (result != EEXIST) {
            if (error)
                *error = errnoText(result);
            return {};
        }
    }
    // When all 1000 names are taken, the error is the text for EEXIST.
    if (error)
        *error = errnoText(EEXIST);
    return {};
}
