#pragma once
#include <QString>

namespace sys {

// What is at a path that must be a folder of this account alone (seen with lstat:
// nothing is followed).
enum class FolderState {
    Own,        // a folder owned by this account
    Missing,    // nothing there
    Link,       // a symbolic link
    Foreign,    // a folder owned by another account
    NotAFolder, // a file or a device
};

FolderState folderState(const QString &path);

// Makes the folder `path` (its parent must exist) with mode 0700 unless something
// is there, and answers what is there then. With `narrow`, a folder of this account
// that others may enter is narrowed to 0700.
FolderState makeOwnFolder(const QString &path, bool narrow);

// Why `path` cannot be used, in Russian ("папка … принадлежит другой учётной
// записи"); empty for Own.
QString folderProblem(FolderState state, const QString &path);

}
