/*
 * Decides whether a program may be started by checking both the file and its folder with lstat.
 * Each must be readable by lstat, not be a symbolic link, be owned by the current user or root,
 * and have no group or other write bit. The first check that fails writes its reason.
 */
#include "workplace/start/SyncStartCheck.h"

#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace startup {

namespace {

bool trusted(const QString &path, QString *reason)
{
    struct stat info
    {};
    // lstat examines a symbolic link itself rather than its target, which lets the link test below
    // see it.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (reason)
            *reason = QStringLiteral("Нет доступа к %1").arg(path);
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        if (reason)
            *reason = QStringLiteral("%1 - символическая ссылка").arg(path);
        return false;
    }
    if (info.st_uid != ::getuid() && info.st_uid != 0) {
        if (reason)
            *reason = QStringLiteral("%1 принадлежит другому пользователю").arg(path);
        return false;
    }
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        if (reason)
            *reason = QStringLiteral("%1 доступен для записи другим пользователям").arg(path);
        return false;
    }
    return true;
}

}

bool safeToStart(const QString &programFile, QString *reason)
{
    const QFileInfo file(programFile);
    return trusted(file.absoluteFilePath(), reason) && trusted(file.absolutePath(), reason);
}

}
