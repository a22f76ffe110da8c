#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testenv {

// A symbolic link planted at `path`, to a file of its own in another folder.
class PlantedLink
{
public:
    explicit PlantedLink(const QString &path);
    bool planted() const { return planted_; }
    // The link's target still holds what it held.
    bool targetUntouched() const;

private:
    QTemporaryDir outside_;
    QString target_;
    bool planted_ = false;
};

// True when `path` is a regular file itself, not a link to one.
bool isRegularFile(const QString &path);

// The zip archive with its only entry marked as made on Unix with the file type and
// mode `unixMode` (0120777: a symbolic link, whose data is the link's target).
QByteArray withUnixMode(QByteArray archive, quint32 unixMode);

// Hands the file or folder `path` to another account (user and group 65534); false
// where this process may not (only root may).
bool giveToAnotherAccount(const QString &path);

}
