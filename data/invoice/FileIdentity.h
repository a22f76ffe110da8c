#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

namespace invoice {

// Which file a name stood for when it was read: its device and inode, its size and its
// modification time. A file replaced under the same name, or written again, differs.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileIdentity &) const = default;
};

// Of an open file.
std::optional<FileIdentity> identityOfOpen(int descriptor);
// Of the file the path names now; nothing when there is none.
std::optional<FileIdentity> identityOf(const QString &path);

}
