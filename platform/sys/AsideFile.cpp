/*
 * Opens and replaces files without going through symbolic links. openOwnFile opens a regular file
 * already in place, or creates one exclusively, retrying when the name changes between those two
 * steps. AsideFile writes a whole file under its own name, syncs it and renames it over the
 * target. pending_ marks an aside file that exists and must be removed on failure or destruction.
 */
#include "platform/sys/AsideFile.h"
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

// Tries to make the entry again when another process got in between.
constexpr int kAttempts = 3;

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// A regular file opened without a link; -1 (errno) for anything else there.
int openExisting(const QByteArray &name, int flags)
{
    // Non-blocking, so a pipe put in place of the file cannot hold the open.
    const int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st
    {};
    // Anything other than a regular file is closed and reported as EINVAL, which openOwnFile
    // returns as a failure.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int createExclusive(const QByteArray &name, int flags, mode_t mode)
{
    return ::open(name.constData(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A write interrupted by a signal is retried, and a short write continues from where it
        // stopped. A zero return is turned into EIO so that errno means something to the caller.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

}

int openOwnFile(const QString &path, int flags, mode_t mode, bool *created)
{
    const QByteArray name = native(path);
    // The create flags are stripped so that opening never creates a file; creation happens only
    // through createExclusive.
    flags &= ~(O_CREAT | O_EXCL);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int fd = openExisting(name, flags);
        if (fd >= 0) {
            if (created)
                *created = false;
            return fd;
        }
        // O_NOFOLLOW on a link gives ELOOP. The link itself is removed and the loop goes on to
        // create the file; ENOENT means someone else already removed it.
        if (errno == ELOOP) {
            if (::unlink(name.constData()) != 0 && errno != ENOENT)
                return -1;
        } else if (errno != ENOENT) {
            return -1;
        }
        fd = createExclusive(name, flags, mode);
        if (fd >= 0) {
            if (created)
                *created = true;
            return fd;
        }
        // EEXIST means another process made the name between the two steps, so the loop tries
        // again. After kAttempts tries, -1 is returned with the errno of the last one.
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

AsideFile::AsideFile(QString path, mode_t mode) : path_(std::move(path)), mode_(mode) {}

AsideFile::~AsideFile()
{
    if (pending_)
        remove();
}

bool AsideFile::write(const QByteArray &bytes)
{
    const QByteArray name = native(path_);
    int fd = -1;
    for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
        // Whatever is under the aside name, whether a file or a link, is removed before the
        // exclusive create.
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            return fail(errno);
        fd = createExclusive(name, O_WRONLY, mode_);
        if (fd < 0 && errno != EEXIST)
            return fail(errno);
    }
    if (fd < 0)
        return fail(EEXIST);
    // The flag is set before anything is written, so that fail and the destructor remove a partly
    // written file.
    pending_ = true;
    // fchmod sets exactly mode_, since the mode given to open is reduced by the umask.
    const bool written = ::fchmod(fd, mode_) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved because close may overwrite it.
    const int code = errno;
    // A close error is reported only when everything before it succeeded; otherwise the earlier
    // error is kept.
    if (::close(fd) != 0 && written)
        return fail(errno);
    return written || fail(code);
}

bool AsideFile::renameTo(const QString &target)
{
    if (::rename(native(path_).constData(), native(target).constData()) != 0)
        return fail(errno);
    // After the rename the aside name no longer exists, so nothing must be unlinked under it
    // later.
    pending_ = false;
    return true;
}

bool AsideFile::fail(int code)
{
    error_ = QString::fromLocal8Bit(std::strerror(code));
    remove();
    return false;
}

void AsideFile::remove()
{
    if (pending_)
        ::unlink(native(path_).constData());
    pending_ = false;
}

}
