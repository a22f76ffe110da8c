/*
 * Derives a stable positive number for the workstation from identifying text read from disk.
 * machineDiskId scans the sysfs block folder in name order through firstDiskSerial, skipping
 * virtual devices. It falls back to the two machine-id files and hashes the first text found with
 * diskIdFromText. The answer, empty included, is cached per folder under a mutex. diskComputerId
 * puts the environment override ahead of all of this.
 */
#include "platform/sys/DiskId.h"
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>

namespace sys {

namespace {

std::optional<QByteArray> readTrimmed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 4096 bytes are read, and a file holding only whitespace counts as unreadable, so the
    // search moves on to the next source.
    const QByteArray text = file.read(4096).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool isVirtualDevice(const QString &name)
{
    static const char *const prefixes[] = {"loop", "ram", "zram", "dm-", "md", "sr", "fd", "nbd"};
    for (const char *prefix : prefixes)
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

}

std::optional<QByteArray> firstDiskSerial(const QString &sysBlockDir)
{
    const QStringList devices = QDir(sysBlockDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &device : devices) {
        if (isVirtualDevice(device))
            continue;
        const QString base = sysBlockDir + QLatin1Char('/') + device;
        for (const char *file : {"/device/serial", "/serial"})
            if (auto serial = readTrimmed(base + QLatin1String(file)))
                return serial;
    }
    return std::nullopt;
}

qint64 diskIdFromText(const QByteArray &text)
{
    // FNV-1a: the same on every run and every build, unlike qHash.
    quint64 hash = 14695981039346656037ULL;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    // The remainder lies in 0..999999998, so adding one gives 1..999999999 and never zero.
    constexpr quint64 range = 999999999ULL;
    return static_cast<qint64>(hash % range) + 1;
}

std::optional<qint64> diskComputerId(const Environment &env)
{
    if (env.diskId) {
        bool ok = false;
        // An override such as " 42 " is trimmed and accepted; "abc" or "0" gives empty, and then
        // the machine itself is not read.
        const qint64 id = env.diskId->trimmed().toLongLong(&ok);
        if (!ok || id <= 0)
            return std::nullopt;
        return id;
    }
    return machineDiskId();
}

std::optional<qint64> machineDiskId(const QString &sysBlockDir)
{
    static QMutex mutex;
    static QHash<QString, std::optional<qint64>> read;
    const QMutexLocker lock(&mutex);
    const auto known = read.constFind(sysBlockDir);
    if (known != read.cend())
        return *known;
    std::optional<QByteArray> source = firstDiskSerial(sysBlockDir);
    if (!source)
        source = readTrimmed(QStringLiteral("/etc/machine-id"));
    if (!source)
        source = readTrimmed(QStringLiteral("/var/lib/dbus/machine-id"));
    const std::optional<qint64> id = source ? std::optional<qint64>(diskIdFromText(*source)) : std::nullopt;
    read.insert(sysBlockDir, id);
    return id;
}

}
