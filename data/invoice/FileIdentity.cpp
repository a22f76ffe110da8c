/*
 * Builds a FileIdentity from stat data, taken either from an open descriptor or from a path, so
 * that the file read earlier can be compared with the one the name stands for now.
 */
#include "data/invoice/FileIdentity.h"

#include <QFile>
#include <sys/stat.h>

namespace invoice {
namespace {

FileIdentity identityFrom(const struct stat &info)
{
    // The modification time is in nanoseconds: 2 s and 5 ns give 2000000005.
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

}

std::optional<FileIdentity> identityOfOpen(int descriptor)
{
    struct stat info
    {};
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0)
        return std::nullopt;
    return identityFrom(info);
}

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return identityFrom(info);
}

}
