#include "InstanceLock.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace sys {

QString InstanceLock::lockFilePath(const QString &name, const Environment &env)
{
    if (env.lockDir)
        return QDir(*env.lockDir).filePath(name);
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && QDir(runtimeDir).exists())
        return QDir(runtimeDir).filePath(name);
    return QDir(QDir::tempPath()).filePath(name + QLatin1Char('-') + QString::number(::getuid()));
}

std::optional<InstanceLock> InstanceLock::tryAcquire(const QString &name, const Environment &env)
{
    const QString path = lockFilePath(name, env);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return acquire(path, 0600);
}

std::optional<InstanceLock> InstanceLock::tryAcquireFile(const QString &path) { return acquire(path, 0644); }

std::optional<InstanceLock> InstanceLock::acquire(const QString &path, int mode)
{
    const QByteArray file = QFile::encodeName(path);
    // Not inherited by programs started from here, so they never keep the lock.
    int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0 && errno == EACCES)
        fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC); // another user's lock file
    if (fd < 0)
        return InstanceLock(-1);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return InstanceLock(fd);
}

InstanceLock::InstanceLock(InstanceLock &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock &InstanceLock::operator=(InstanceLock &&other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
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
