#pragma once
#include "Environment.h"
#include <QString>
#include <optional>

namespace sys {

// A per-user, machine-wide named lock in place of a named mutex: an exclusive
// flock on a file of that name. The lock is held while the object lives and
// is released by the kernel when the process dies. Its descriptor is not
// inherited by started programs.
class InstanceLock final
{
public:
    // Takes the lock named `name` (e.g. "KvironDeskMutexFlag"); empty only when another
    // process holds it. A lock file that cannot be made does not stop the caller: the
    // answer is then a lock that holds nothing (held() is false).
    static std::optional<InstanceLock> tryAcquire(const QString &name,
                                                  const Environment &env = Environment::current());
    // The same on a lock file at `path`, readable by other users of the machine.
    static std::optional<InstanceLock> tryAcquireFile(const QString &path);

    // The file that carries the lock named `name`: in KVIRON_LOCK_DIR, else in
    // $XDG_RUNTIME_DIR, else in the temp folder with the user id in the name.
    static QString lockFilePath(const QString &name, const Environment &env = Environment::current());

    InstanceLock(InstanceLock &&other) noexcept;
    InstanceLock &operator=(InstanceLock &&other) noexcept;
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;
    ~InstanceLock();

    bool held() const { return fd_ >= 0; }

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    static std::optional<InstanceLock> acquire(const QString &path, int mode);
    void release();

    int fd_ = -1;
};

}
