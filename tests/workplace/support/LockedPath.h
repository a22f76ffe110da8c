#pragma once
#include <QString>

// Makes a file or folder impossible to rename, delete or (for a folder) write
// into, for as long as the object lives: immutable when running as root,
// read-only folder otherwise. locked() is false where the system allows neither.
class LockedPath final
{
public:
    explicit LockedPath(QString path);
    ~LockedPath();
    LockedPath(const LockedPath &) = delete;
    LockedPath &operator=(const LockedPath &) = delete;

    bool locked() const { return mode_ != Mode::None; }

private:
    enum class Mode {
        None,
        Immutable,
        ReadOnlyFolder
    };
    QString path_;
    Mode mode_ = Mode::None;
};
