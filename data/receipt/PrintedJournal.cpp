#include "data/receipt/PrintedJournal.h"
#include "data/receipt/JournalSlot.h"
#include "data/db/OpenFailure.h"
#include "platform/sys/AsideFile.h"
#include "platform/sys/ComputerName.h"
#include "platform/sys/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kStarted = QStringLiteral("started");
const QString kPrinted = QStringLiteral("printed");

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0)
            return false;
        done += n;
    }
    return true;
}

void syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QByteArray digestOf(const QByteArray &body) { return QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex(); }

QByteArray encode(const PrintedJournal::Entry &entry)
{
    const CloseValues &c = entry.close;
    QStringList lines{QStringLiteral("state=") + (entry.state == PrintedJournal::State::Printed ? kPrinted : kStarted),
                      QStringLiteral("database=") + entry.database,
                      QStringLiteral("check=%1").arg(c.checkId),
                      QStringLiteral("sum=%1").arg(c.sum),
                      QStringLiteral("positions=%1").arg(c.positions),
                      QStringLiteral("percent=%1").arg(QString::number(c.discountPercent, 'f', 2)),
                      QStringLiteral("discount=%1").arg(c.discount),
                      QStringLiteral("user=%1").arg(c.userId),
                      QStringLiteral("paytype=%1").arg(c.payType),
                      QStringLiteral("kkm=") + c.numKKM,
                      QStringLiteral("client=%1").arg(entry.receipt.clientId)};
    for (const ReceiptSnapshot::Line &l : entry.receipt.lines)
        lines << QStringLiteral("line=%1;%2;%3;%4;%5;%6")
                     .arg(l.stockLineId)
                     .arg(l.price)
                     .arg(l.priceWithDiscount)
                     .arg(l.quantity)
                     .arg(l.discountProc)
                     .arg(l.packSize);
    const QByteArray body = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    return body + "digest=" + digestOf(body) + "\nend\n";
}

std::optional<ReceiptSnapshot::Line> decodeLine(const QString &text)
{
    const QStringList f = text.split(QLatin1Char(';'));
    if (f.size() != 6)
        return std::nullopt;
    bool ok[6] = {};
    ReceiptSnapshot::Line line{f[0].toInt(&ok[0]),      f[1].toLongLong(&ok[1]), f[2].toLongLong(&ok[2]),
                               f[3].toLongLong(&ok[3]), f[4].toLongLong(&ok[4]), f[5].toInt(&ok[5])};
    for (bool each : ok)
        if (!each)
            return std::nullopt;
    return line;
}

// One record's lines up to its "end"; nothing when it is torn or incomplete. A record
// of the earlier version has no digest.
std::optional<PrintedJournal::Entry> decodeRecord(const QList<QByteArray> &record)
{
    QByteArray body;
    QHash<QString, QString> values;
    QList<ReceiptSnapshot::Line> snapshotLines;
    for (const QByteArray &raw : record) {
        if (raw.startsWith("digest=")) {
            if (raw.mid(7) != digestOf(body))
                return std::nullopt;
            continue;
        }
        body += raw + '\n';
        const QString line = QString::fromUtf8(raw);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        if (line.left(eq) != QLatin1String("line"))
            values.insert(line.left(eq), line.mid(eq + 1));
        else if (const auto snapshotLine = decodeLine(line.mid(eq + 1)))
            snapshotLines.append(*snapshotLine);
        else
            return std::nullopt;
    }
    const QString state = values.value(QStringLiteral("state"));
    if (state != kStarted && state != kPrinted)
        return std::nullopt;
    PrintedJournal::Entry entry;
    entry.state = state == kPrinted ? PrintedJournal::State::Printed : PrintedJournal::State::Started;
    entry.database = values.value(QStringLiteral("database"));
    CloseValues &c = entry.close;
    c.checkId = values.value(QStringLiteral("check")).toInt();
    c.sum = values.value(QStringLiteral("sum")).toLongLong();
    c.positions = values.value(QStringLiteral("positions")).toInt();
    c.discountPercent = values.value(QStringLiteral("percent")).toDouble();
    c.discount = values.value(QStringLiteral("discount")).toLongLong();
    c.userId = values.value(QStringLiteral("user")).toInt();
    c.payType = values.value(QStringLiteral("paytype")).toInt();
    c.numKKM = values.value(QStringLiteral("kkm"));
    entry.receipt.clientId = values.value(QStringLiteral("client")).toLongLong();
    entry.receipt.lines = snapshotLines;
    if (c.checkId <= 0)
        return std::nullopt;
    return entry;
}

// Only letters, digits, '-' and '_' of a name reach a file name; the rest as %XX.
QString fileNamePart(const QString &name)
{
    QString part;
    for (const char byte : name.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_')
            part += QLatin1Char(char(c));
        else
            part += QStringLiteral("%%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return part;
}

// "<file>.receipt.<computer>" beside a local database, "server-receipt.<computer>"
// in the program folder for a server database.
QString journalPrefix(const QString &databaseName, const QString &computer)
{
    if (openfailure::isServerName(databaseName))
        return sys::programFile(QStringLiteral("server-receipt.") + computer);
    const QFileInfo file(databaseName);
    const QString canonical = file.canonicalFilePath();
    return (canonical.isEmpty() ? file.absoluteFilePath() : canonical) + QStringLiteral(".receipt.") + computer;
}

// Found once per database and computer name for the life of the process (UI thread
// only, as the slots): the database's canonical path is not looked up for every receipt.
QString instanceJournalStem(const QString &databaseName)
{
    if (databaseName.isEmpty())
        return {};
    static QHash<QString, QString> found;
    const QString computer = fileNamePart(sys::computerName());
    const QString key = databaseName + QChar(0) + computer;
    if (const auto known = found.constFind(key); known != found.cend())
        return *known;
    const QString stem = receipt::instanceStem(journalPrefix(databaseName, computer));
    if (!stem.isEmpty()) // every slot taken: looked for again next time
        found.insert(key, stem);
    return stem;
}

} // namespace

QString PrintedJournal::pathFor(const QString &databaseName)
{
    const QString stem = instanceJournalStem(databaseName);
    return stem.isEmpty() ? QString() : stem + QStringLiteral(".journal");
}

QString PrintedJournal::returnPathFor(const QString &databaseName)
{
    const QString stem = instanceJournalStem(databaseName);
    return stem.isEmpty() ? QString() : stem + QStringLiteral(".return");
}

QString PrintedJournal::instanceStemFor(const QString &databaseName) { return instanceJournalStem(databaseName); }

QString PrintedJournal::legacyPathFor(const QString &databaseName)
{
    if (databaseName.isEmpty())
        return {};
    if (openfailure::isServerName(databaseName))
        return sys::programFile(QStringLiteral("server-receipt.journal"));
    return QFileInfo(databaseName).absoluteFilePath() + QStringLiteral(".receipt");
}

QStringList PrintedJournal::slotPathsOf(const QString &databaseName)
{
    if (databaseName.isEmpty())
        return {};
    QStringList paths;
    const QFileInfo pattern(journalPrefix(databaseName, QStringLiteral("*")) + QStringLiteral(".*.journal"));
    const QDir folder = pattern.absoluteDir();
    for (const QString &name : folder.entryList({pattern.fileName()}, QDir::Files))
        paths << folder.filePath(name);
    return paths;
}

bool PrintedJournal::sameDatabase(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (openfailure::isServerName(a) || openfailure::isServerName(b))
        return false;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// Written in place, one fsync a record: a started record replaces the file's content
// (what it replaces is a closed receipt's, or nothing), the printed one is appended
// after it, so a torn write never spoils the record before it; the digest and "end"
// make a torn record unreadable. The folder is synced only when the file is made:
// a rewrite changes no folder entry. clearClosed() keeps the file for the next receipt.
bool PrintedJournal::write(const Entry &entry)
{
    if (path_.isEmpty())
        return true;
    bool created = false;
    const int fd = sys::openOwnFile(path_, O_WRONLY | (entry.state == State::Started ? O_TRUNC : O_APPEND), 0600, &created);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, encode(entry)) && ::fsync(fd) == 0;
    ::close(fd);
    if (written && created)
        syncFolder(path_);
    return written;
}

std::optional<PrintedJournal::Entry> PrintedJournal::read() const
{
    if (path_.isEmpty())
        return std::nullopt;
    // Between receipts the journal is an empty file: its size tells that without a read.
    struct stat info;
    if (::stat(QFile::encodeName(path_).constData(), &info) != 0 || info.st_size == 0)
        return std::nullopt;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The last whole record counts: a printed record follows its started one.
    std::optional<Entry> last;
    QList<QByteArray> record;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line != "end") {
            record << line;
            continue;
        }
        if (std::optional<Entry> entry = decodeRecord(record))
            last = entry;
        record.clear();
    }
    return last;
}

void PrintedJournal::clear()
{
    if (path_.isEmpty() || !QFile::exists(path_))
        return;
    QFile::remove(path_);
    syncFolder(path_);
}

void PrintedJournal::clearClosed()
{
    // No sync: a record that comes back after a crash is of a closed receipt, which
    // the recovery finds closed and clears.
    if (!path_.isEmpty())
        ::truncate(QFile::encodeName(path_).constData(), 0);
}

bool PrintedJournal::takeOver(const QString &other, const QString &database)
{
    if (path_.isEmpty() || other.isEmpty() || read())
        return false;
    const std::optional<Entry> entry = PrintedJournal(other).read();
    if (!entry || !sameDatabase(entry->database, database))
        return false; // another database's record waits for that one
    if (::rename(QFile::encodeName(other).constData(), QFile::encodeName(path_).constData()) != 0)
        return false; // another instance took it first
    syncFolder(path_);
    syncFolder(other);
    return true;
}
