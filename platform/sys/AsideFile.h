#pragma once
#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace sys {

// Opens `path` for writing, never through a symbolic link. `flags` is O_WRONLY or
// O_RDWR, with O_TRUNC or O_APPEND as needed. A regular file there is opened as it
// is; a link there is removed (its target stays as it was) and, like a missing
// file, gives way to a file created exclusively with `mode`. Anything else there
// (a folder, a device) is not opened. -1 with errno set on failure; `created` says
// whether the file is new.
int openOwnFile(const QString &path, int flags, mode_t mode, bool *created = nullptr);

// A file that takes the place of another whole: written aside under its own name,
// created exclusively and never through a link (what a killed writer or anyone else
// left under that name, file or link, is removed first), flushed to the disk with
// exactly `mode`, then renamed. The aside file is removed when the object goes
// before it was renamed.
class AsideFile final
{
public:
    AsideFile(QString path, mode_t mode);
    ~AsideFile();
    AsideFile(const AsideFile &) = delete;
    AsideFile &operator=(const AsideFile &) = delete;

    // Creates the aside file and writes `bytes` into it; false with error() set.
    bool write(const QByteArray &bytes);
    // Renames the written file to `target`; what is there, a link too, is replaced,
    // never followed. False with error() set.
    bool renameTo(const QString &target);
    // The written file left its name another way (linked or renamed by the caller).
    void moved() { pending_ = false; }

    const QString &path() const { return path_; }
    // Why the last step failed, as the system says it.
    const QString &error() const { return error_; }

private:
    bool fail(int code);
    void remove();

    QString path_;
    mode_t mode_;
    bool pending_ = false;
    QString error_;
};

}
