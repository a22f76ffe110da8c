#include "platform/db/LockFolderGuard.h"
#include "platform/db/Error.h"
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace fb {
namespace {

// Holders change within milliseconds; a folder seen for this long is the holders' own.
constexpr int settleMs = 1500;

// Open-file-description locks: shared between holders, exclusive while the name is
// written, and turned from one into the other without a moment unlocked.
bool lockWhole(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

QByteArray readName(int fd)
{
    QByteArray bytes(4096, '\0');
    const ssize_t got = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    bytes.truncate(got > 0 ? int(got) : 0);
    return bytes.trimmed();
}

bool writeName(int fd, const QByteArray &name)
{
    const QByteArray line = name + '\n';
    return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, line.constData(), size_t(line.size()), 0) == line.size();
}

int openGuardFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EACCES)
        return fd;
    return ::open(name.constData(), O_RDONLY | O_CLOEXEC); // may join, never rename
}

} // namespace

QString LockFolderGuard::guardFilePath(const QString &databaseFile) { return QFileInfo(databaseFile).absoluteFilePath() + QStringLiteral(".lockdir"); }

LockFolderGuard LockFolderGuard::forDatabase(const QString &database, const QString &lockFolder, bool creating)
{
    if (database.contains(u':'))
        return {}; // a server's database
    const QFileInfo file(database);
    if (!creating && !file.exists())
        return {}; // an alias, or no file: the engine says so
    return acquire(file.absoluteFilePath(), lockFolder);
}

LockFolderGuard LockFolderGuard::acquire(const QString &databaseFile, const QString &lockFolder)
{
    const QString path = guardFilePath(databaseFile);
    const int fd = openGuardFile(path);
    if (fd < 0)
        return {}; // a folder nobody may write and no guard in it: nothing to share
    LockFolderGuard guard(fd);
    const QByteArray ours = QFile::encodeName(lockFolder);
    QByteArray theirs;
    const QDeadlineTimer settled(settleMs);
    do {
        if (lockWhole(fd, F_WRLCK)) { // nobody holds it: the folder is ours to name
            if (writeName(fd, ours) && lockWhole(fd, F_RDLCK))
                return guard;
            lockWhole(fd, F_UNLCK);
        } else if (lockWhole(fd, F_RDLCK)) {
            theirs = readName(fd);
            if (theirs == ours)
                return guard;
            lockWhole(fd, F_UNLCK); // maybe a name left by holders that are gone by now
        }
        QThread::msleep(10 + QRandomGenerator::global()->bounded(20));
    } while (!settled.hasExpired());
    if (theirs.isEmpty())
        throw Error(QStringLiteral("Не удалось занять файл %1: его держит другая программа").arg(path));
    throw Error(QStringLiteral("База данных %1 уже открыта программой с другой папкой блокировок встроенного "
                               "сервера Firebird (%2, у этой программы %3). Открыть её сейчас нельзя: два таких "
                               "сервера повредили бы файл. Нескольким пользователям одного компьютера нужно "
                               "подключаться к базе через сервер Firebird (\"localhost:путь к базе\").")
                    .arg(databaseFile, QFile::decodeName(theirs), lockFolder));
}

LockFolderGuard::LockFolderGuard(LockFolderGuard &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

LockFolderGuard &LockFolderGuard::operator=(LockFolderGuard &&other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

LockFolderGuard::~LockFolderGuard() { release(); }

void LockFolderGuard::release()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1)); // the lock goes with the descriptor
}

} // namespace fb
