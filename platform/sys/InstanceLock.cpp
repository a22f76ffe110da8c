/*
 * Takes per-user single-instance locks as exclusive, non-blocking flocks on files. tryAcquire
 * picks the lock folder, makes or narrows it with makeOwnFolder, and refuses folders or files that
 * are links or belong to another account; then it opens the file and hands it to lockOn.
 * tryAcquireFile skips those ownership checks. lockOn gives a lock holding the descriptor, one
 * holding nothing, or empty when another process holds the lock. Moves hand the descriptor over,
 * and release() unlocks and closes it.
 */
#include "platform/sys/InstanceLock.h"
#include "platform/sys/OwnFolder.h"
#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sys {

namespace {

QString runtimeFolder()
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only when it is a real folder of this account; a link or another
    // user's folder falls through to the temp-folder choice.
    return !runtimeDir.isEmpty() && folderState(runtimeDir) == FolderState::Own ? runtimeDir : QString();
}

QString refusalText(const QString &problem, const QString &path)
{
    return QStringLiteral("Программа не запущена: нельзя проверить, не работает ли она уже, — %1. "
                          "Удалите «%2» и запустите программу снова.")
        .arg(problem, path);
}

// Why the lock file at `path` (opened as `fd`, or not opened) is not this account's
// own; empty when it is, or when nothing is there.
QString fileProblem(int fd, const QString &path)
{
    struct stat st
    {};
    // With an open descriptor the opened file itself is examined; when opening failed, lstat looks
    // at the path without following a link, and a missing file is no problem.
    const bool seen = fd >= 0 ? ::fstat(fd, &st) == 0 : ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    if (!seen)
        return {};
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("%1 — символическая ссылка, а не файл").arg(path);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("файл %1 принадлежит другой учётной записи").arg(path);
    return {};
}

}

QString InstanceLock::lockFolder(const Environment &env)
{
    if (env.lockDir)
        return *env.lockDir;
    const QString runtimeDir = runtimeFolder();
    if (!runtimeDir.isEmpty())
        return runtimeDir;
    return QDir(QDir::tempPath()).filePath(QStringLiteral("kviron-") + QString::number(::getuid()));
}

QString InstanceLock::lockFilePath(const QString &name, const Environment &env) { return QDir(lockFolder(env)).filePath(name); }

std::optional<InstanceLock> InstanceLock::tryAcquire(const QString &name, const Environment &env)
{
    const QString folder = lockFolder(env);
    // Only the temp folder's own subfolder is ours to shape; the others are given.
    const bool inTemp = !env.lockDir && folder != runtimeFolder();
    if (env.lockDir)
        QDir().mkpath(folder);
    const FolderState state = makeOwnFolder(folder, inTemp);
    if (state == FolderState::Link || state == FolderState::Foreign)
        return refused(refusalText(folderProblem(state, folder), folder));

    const QString path = QDir(folder).filePath(name);
    const QByteArray file = QFile::encodeName(path);
    // Not inherited by programs started from here, so they never keep the lock.
    int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Without write access, a read-only descriptor still serves, because flock works regardless of
    // the open mode.
    if (fd < 0 && errno == EACCES)
        fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); // a folder we may not write in
    if (const QString problem = fileProblem(fd, path); !problem.isEmpty()) {
        if (fd >= 0)
            ::close(fd);
        return refused(refusalText(problem, path));
    }
    return lockOn(fd);
}

std::optional<InstanceLock> InstanceLock::tryAcquireFile(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EACCES)
        fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC); // another user's lock file
    return lockOn(fd);
}

std::optional<InstanceLock> InstanceLock::lockOn(int fd)
{
    // A file that could not be opened yields a lock that holds nothing, so the caller starts
    // anyway instead of being stopped.
    if (fd < 0)
        return InstanceLock(-1);
    // LOCK_NB makes a held lock fail at once instead of waiting, and only that failure gives
    // empty.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return InstanceLock(fd);
}

std::optional<InstanceLock> InstanceLock::refused(const QString &why)
{
    InstanceLock lock(-1);
    lock.refusal_ = why;
    return lock;
}

InstanceLock::InstanceLock(InstanceLock &&other) noexcept : fd_(std::exchange(other.fd_, -1)), refusal_(std::move(other.refusal_)) {}

InstanceLock &InstanceLock::operator=(InstanceLock &&other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        refusal_ = std::move(other.refusal_);
    }
    return *this;
}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

}
