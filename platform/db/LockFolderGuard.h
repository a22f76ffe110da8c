#pragma once
#include <QString>

namespace fb {

// One engine per database file. Engines of several processes share a local file safely
// only through one lock folder. Every process that opens a local file holds a shared
// lock on the guard file beside it ("<file>.lockdir"), which names the lock folder of
// its engine; a process whose engine uses another folder is refused while any holder is
// left. Move-only; the lock goes with the object (or the process).
class LockFolderGuard final
{
public:
    LockFolderGuard() = default;
    // Joins the current users of `databaseFile` with `lockFolder`. Throws fb::Error when
    // they use another lock folder.
    static LockFolderGuard acquire(const QString &databaseFile, const QString &lockFolder);
    // The guard for a database name as the engine gets it: a local file that exists (or
    // is about to be created) is guarded, "host:path" and aliases are not.
    static LockFolderGuard forDatabase(const QString &database, const QString &lockFolder, bool creating);
    static QString guardFilePath(const QString &databaseFile);

    LockFolderGuard(LockFolderGuard &&other) noexcept;
    LockFolderGuard &operator=(LockFolderGuard &&other) noexcept;
    LockFolderGuard(const LockFolderGuard &) = delete;
    LockFolderGuard &operator=(const LockFolderGuard &) = delete;
    ~LockFolderGuard();

    bool held() const { return fd_ >= 0; }
    void release();

private:
    explicit LockFolderGuard(int fd) : fd_(fd) {}

    int fd_ = -1;
};

} // namespace fb
