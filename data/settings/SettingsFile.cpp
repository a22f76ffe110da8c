/*
 * Loads and saves the shared settings file under an exclusive flock on a lock file in the same
 * folder, so the two programs never interleave a read with a rotation. load falls back from the
 * file to the backup and then to an empty document, and gives the reason in a Russian message.
 * save re-reads the file, applies only the given changes on top of it, and writes through
 * writeRotated. writeRotated writes a temporary file, moves the current file aside as backup or as
 * damaged, then renames the temporary file into place.
 */
#include "data/settings/SettingsFile.h"
#include "platform/sys/AsideFile.h"
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// An exclusive advisory lock held for the scope; released by the kernel
// even when the process dies.
class FolderLock
{
public:
    explicit FolderLock(const QString &path)
    {
        fd_ = sys::openOwnFile(path, O_RDWR, 0600);
        // When the lock file cannot be opened, the scope runs without the lock.
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // closing releases the lock
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int fd_ = -1;
};

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// A settings file as read: missing, unreadable (with the reason) or its bytes.
struct FileRead
{
    bool exists = false;
    std::optional<QByteArray> bytes;
    QString error;
};

FileRead readAll(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {true, std::nullopt, file.errorString()};
    // An oversized file is read only one byte past the cap, enough to refuse it.
    QByteArray bytes = file.size() > kXmlDocumentMaxBytes ? file.read(kXmlDocumentMaxBytes + 1) : file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {true, std::nullopt, file.errorString()};
    return {true, std::move(bytes), {}};
}

std::optional<SettingsDocument> parsed(const FileRead &read, QString *reason = nullptr)
{
    if (!read.bytes)
        return std::nullopt;
    return SettingsDocument::parse(*read.bytes, reason);
}

QString fromText(const QString &backupName, bool fromBackup) { return fromBackup ? backupName : QStringLiteral("значений по умолчанию"); }

}

SettingsFile::SettingsFile(QString folder, QString rootName, QString fileName, QString backupName)
    : folder_(std::move(folder)), rootName_(std::move(rootName)), fileName_(std::move(fileName)), backupName_(std::move(backupName))
{}

QString SettingsFile::path() const { return folder_ + '/' + fileName_; }
QString SettingsFile::backupPath() const { return folder_ + '/' + backupName_; }
QString SettingsFile::damagedPath() const { return folder_ + QStringLiteral("/regparams.damaged"); }
QString SettingsFile::lockPath() const { return folder_ + QStringLiteral("/regparams.lock"); }

SettingsFile::Loaded SettingsFile::load()
{
    FolderLock lock(lockPath());
    Loaded loaded{SettingsDocument(rootName_), {}, Source::File};
    const FileRead file = readAll(path());
    QString reason;
    // Any parsable file wins, and its root takes rootName_ whatever it was called on disk.
    if (auto doc = parsed(file, &reason)) {
        loaded.document = std::move(*doc);
        loaded.document.setRootName(rootName_);
        return loaded;
    }
    const FileRead backupFile = readAll(backupPath());
    auto backup = parsed(backupFile);
    if (!file.exists && !backupFile.exists) {
        loaded.source = Source::FirstStart;
        QString error;
        // The root-only file is written without rotation, and a failure here is ignored; the
        // in-memory document is still used.
        writeRotated(loaded.document.serialize(), false, error);
        return loaded;
    }
    loaded.source = backup ? Source::Backup : Source::Defaults;
    if (backup) {
        loaded.document = std::move(*backup);
        loaded.document.setRootName(rootName_);
    }
    const QString from = fromText(backupName_, backup.has_value());
    if (!file.exists) {
        QString error;
        // A missing file with a usable backup is rewritten from it, and the message says whether
        // that rewrite succeeded.
        if (backup && writeRotated(loaded.document.serialize(), false, error))
            loaded.problem = QStringLiteral("Файл настроек %1 не найден. Настройки восстановлены из %2.").arg(fileName_, backupName_);
        else
            loaded.problem = QStringLiteral("Файл настроек %1 не найден. Настройки взяты из %2.").arg(fileName_, from);
    } else if (!file.bytes) {
        // Nothing is written in the unreadable or damaged cases; the next save decides what
        // happens to the file.
        loaded.problem =
            QStringLiteral("Файл настроек %1 не удаётся прочитать (%2); он не будет перезаписан. Настройки взяты из %3.").arg(fileName_, file.error, from);
    } else {
        loaded.problem = QStringLiteral("Файл настроек %1 повреждён (%2) и оставлен без изменений. Настройки взяты из %3.").arg(fileName_, reason, from);
    }
    return loaded;
}

bool SettingsFile::save(const QList<SettingChange> &changes, SettingsDocument &memory, QString &error)
{
    FolderLock lock(lockPath());
    // memory is only the fallback base: a readable file on disk replaces it, so changes the other
    // program saved in between are kept.
    SettingsDocument base = memory;
    bool damaged = false;
    const FileRead file = readAll(path());
    // An existing but unreadable file is never overwritten, since its contents would be lost.
    if (file.exists && !file.bytes) {
        error = QStringLiteral("Файл настроек %1 не удаётся прочитать (%2); настройки не сохранены.").arg(path(), file.error);
        return false;
    }
    if (file.exists) {
        if (auto onDisk = parsed(file))
            base = std::move(*onDisk);
        else
            damaged = true;
    }
    base.setRootName(rootName_);
    // Changes apply in order, so removing a section and then setting a key in it leaves a new
    // section holding just that key.
    for (const SettingChange &c : changes) {
        if (c.removesSection)
            base.removeSection(c.section);
        else
            base.setValue(c.section, c.key, c.value);
    }
    if (!writeRotated(base.serialize(), damaged, error))
        return false;
    // memory follows the disk only after a successful write; on failure it keeps its previous
    // contents.
    memory = std::move(base);
    return true;
}

bool SettingsFile::writeRotated(const QByteArray &bytes, bool keepDamaged, QString &error)
{
    sys::AsideFile temp(path() + QStringLiteral(".tmp"), 0644);
    if (!temp.write(bytes)) {
        error = QStringLiteral("Не удалось записать файл настроек %1: %2").arg(temp.path(), temp.error());
        return false;
    }
    if (QFile::exists(path())) {
        if (keepDamaged) {
            ::rename(native(path()).constData(), native(damagedPath()).constData());
        } else {
            ::unlink(native(backupPath()).constData());
            // A hard link keeps regparams.xml in place until the new one replaces it.
            if (::link(native(path()).constData(), native(backupPath()).constData()) != 0)
                ::rename(native(path()).constData(), native(backupPath()).constData());
        }
    }
    if (!temp.renameTo(path())) {
        error = QStringLiteral("Не удалось заменить файл настроек %1: %2").arg(path(), temp.error());
        return false;
    }
    return true;
}
