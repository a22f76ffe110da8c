#pragma once
#include "platform/sys/Environment.h"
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
    // answer is then a lock that holds nothing (held() is false). A lock folder or
    // file that is a link or belongs to another account is not used: the answer then
    // holds nothing and says why in refusal().
    static std::optional<InstanceLock> tryAcquire(const QString &name, const Environment &env = Environment::current());
    // The same on a lock file at `path`, readable by other users of the machine.
    static std::optional<InstanceLock> tryAcquireFile(const QString &path);

    // The folder of the named locks: KVIRON_LOCK_DIR, else $XDG_RUNTIME_DIR when it is
    // this account's own folder, else "kviron-<user id>" in the temp folder, made by
    // tryAcquire() with mode 0700.
    static QString lockFolder(const Environment &env = Environment::current());
    // The file that carries the lock named `name`, in lockFolder().
    static QString lockFilePath(const QString &name, const Environment &env = Environment::current());

    InstanceLock(InstanceLock &&other) noexcept;
    InstanceLock &operator=(InstanceLock &&other) noexcept;
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;
    ~InstanceLock();

    bool held() const { return fd_ >= 0; }
    // Why the program must not start (Russian, naming the folder or file); empty
    // when it may.
    const QString &refusal() const { return refusal_; }

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    static std::optional<InstanceLock> lockOn(int fd);
    static std::optional<InstanceLock> refused(const QString &why);
    void release();

    int fd_ = -1;
    QString refusal_;
};

}
