/*
 * Classifies what lies at a path meant to be this account's private folder, using lstat so that
 * links are reported instead of followed. makeOwnFolder creates the folder with mode 0700 first
 * and classifies afterwards, so an existing folder, link or file is reported as found.
 * folderProblem turns a state into the Russian message used in the caller's refusal text.
 */
#include "platform/sys/OwnFolder.h"
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

FolderState stateOf(const QByteArray &name)
{
    struct stat st
    {};
    if (::lstat(name.constData(), &st) != 0)
        return FolderState::Missing;
    if (S_ISLNK(st.st_mode))
        return FolderState::Link;
    if (!S_ISDIR(st.st_mode))
        return FolderState::NotAFolder;
    // Ownership is compared with the effective user id, the account this process acts as.
    return st.st_uid == ::geteuid() ? FolderState::Own : FolderState::Foreign;
}

}

FolderState folderState(const QString &path) { return stateOf(QFile::encodeName(path)); }

FolderState makeOwnFolder(const QString &path, bool narrow)
{
    const QByteArray name = QFile::encodeName(path);
    ::mkdir(name.constData(), 0700); // fails harmlessly when something is there
    const FolderState state = stateOf(name);
    if (!narrow || state != FolderState::Own)
        return state;
    // Through the folder opened, so a link put there meanwhile is not followed.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st
    {};
    // Only group or other permission bits trigger the change, and the owner is checked again on
    // the opened folder in case it was replaced after lstat.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::fchmod(fd, 0700);
    if (fd >= 0)
        ::close(fd);
    return state;
}

QString folderProblem(FolderState state, const QString &path)
{
    switch (state) {
    case FolderState::Own: return {};
    case FolderState::Missing: return QStringLiteral("папку %1 не удаётся создать").arg(path);
    case FolderState::Link: return QStringLiteral("%1 — символическая ссылка, а не папка").arg(path);
    case FolderState::Foreign: return QStringLiteral("папка %1 принадлежит другой учётной записи").arg(path);
    case FolderState::NotAFolder: return QStringLiteral("%1 — не папка").arg(path);
    }
    return {};
}

}
