/*
 * Locks a path on Linux for as long as a LockedPath lives. When the process runs as root it sets
 * the file system's immutable attribute. Otherwise it removes the owner's write permission from a
 * directory. The destructor undoes whichever of the two was applied.
 */
#include "tests/workplace/support/LockedPath.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Reads the flags, sets or clears FS_IMMUTABLE_FL and writes them back. The result is false if the
// open or either ioctl fails, and the descriptor is closed after any successful open.
bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}

LockedPath::LockedPath(QString path) : path_(std::move(path))
{
    // A non-root process can lock only a directory; for a file mode_ stays None and locked() is
    // false.
    if (::geteuid() == 0) {
        if (setImmutable(path_, true))
            mode_ = Mode::Immutable;
    } else if (QFileInfo(path_).isDir() && QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner)) {
        mode_ = Mode::ReadOnlyFolder;
    }
}

LockedPath::~LockedPath()
{
    if (mode_ == Mode::Immutable)
        setImmutable(path_, false);
    else if (mode_ == Mode::ReadOnlyFolder)
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
