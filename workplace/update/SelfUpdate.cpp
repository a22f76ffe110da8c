/*
 * Checks for, verifies and installs a new build of the running program from the web service.
 * updateOffered reads only the descriptor lines, while downloadAndInstall fetches the archive and
 * its signature file. It accepts the archive only when the signature over signedContent verifies
 * under the installed key and names a version above the running one, then unpacks the program
 * entry and matches its ELF header against the running program's before handing it to install.
 * install writes the new file aside and swaps it in by renames through a replaceable rename
 * function. The key and the rename function are process-wide state that setPublicKey and
 * setRenameFile replace.
 */
#include "workplace/update/SelfUpdate.h"

#include "data/net/HttpHelpers.h"
#include "data/net/WebServiceAddress.h"
#include "platform/sys/AsideFile.h"
#include "platform/sys/ZipReader.h"
#include "platform/ui/MessageService.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <elf.h>
#include <sodium.h>
#include <type_traits>

#ifndef KVIRON_UPDATE_PUBLIC_KEY
#define KVIRON_UPDATE_PUBLIC_KEY ""
#endif

namespace selfupdate {

namespace {

// A function-local static, so publicKey and setPublicKey share one value; the build's hex text is
// decoded only on first use.
QByteArray &installedKey()
{
    static QByteArray key = QByteArray::fromHex(QByteArrayLiteral(KVIRON_UPDATE_PUBLIC_KEY));
    return key;
}

// The whole reply is collected in memory; nullopt whenever DownloadStream reports failure, so a
// failed download yields no bytes at all.
std::optional<QByteArray> download(const QString &path)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!DownloadStream(net::webServiceUrl(path), buffer))
        return std::nullopt;
    return buffer.data();
}

using ElfHeader = std::conditional_t<sizeof(void *) == 8, Elf64_Ehdr, Elf32_Ehdr>;

// Copies the bytes out instead of casting, since QByteArray data need not be aligned for the
// struct. Input shorter than the header or without the ELF magic gives nullopt. ElfHeader follows
// this build's pointer size, so a 32-bit build reads Elf32 headers.
std::optional<ElfHeader> elfHeader(const QByteArray &bytes)
{
    ElfHeader header{};
    if (bytes.size() < qsizetype(sizeof header))
        return std::nullopt;
    std::memcpy(&header, bytes.constData(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return std::nullopt;
    return header;
}

// The header of the program running now: what a replacement must match.
const std::optional<ElfHeader> &runningHeader()
{
    // Read once per process; when /proc/self/exe cannot be opened or is not ELF, this stays empty
    // and isProgram then checks the file type alone.
    static const std::optional<ElfHeader> header = [] {
        QFile self(QStringLiteral("/proc/self/exe"));
        return self.open(QIODevice::ReadOnly) ? elfHeader(self.read(sizeof(ElfHeader))) : std::nullopt;
    }();
    return header;
}

// Shared by the install steps whose failure maps to InstallFailed.
Outcome failed(const QString &text)
{
    ui::showUnderTitle(text, ui::Icon::Error);
    return Outcome::InstallFailed;
}

}

QString runningVersionText() { return QStringLiteral(KVIRON_VERSION); }

QString descriptorUrl(const QString &serverAddress) { return QStringLiteral("http://") + serverAddress + QStringLiteral("/downloads/Zizudivezur/ver.ini"); }

QString descriptorValue(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf('=');
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

bool descriptorOffersUpdate(const QStringList &lines, const QString &runningVersion)
{
    const QString offered = descriptorValue(lines, QStringLiteral("LastVersion")).trimmed();
    // Any difference counts, a lower version too; ordering is enforced only later, by versionAbove
    // on the signed version. LastConfig is compared untrimmed.
    return offered != runningVersion && descriptorValue(lines, QStringLiteral("LastConfig")) == QLatin1String("1");
}

bool updateOffered(const QString &serverAddress)
{
    QStringList lines;
    // The result of DownloadLines is not looked at; with no lines LastConfig reads empty, so the
    // answer is false.
    DownloadLines(descriptorUrl(serverAddress), lines);
    return descriptorOffersUpdate(lines, runningVersionText());
}

QByteArray publicKey() { return installedKey(); }

void setPublicKey(const QByteArray &key) { installedKey() = key; }

bool updateCheckable() { return publicKey().size() == crypto_sign_PUBLICKEYBYTES; }

QString rejectedText()
{
    return QStringLiteral("Обновление не установлено: подпись архива обновления не прошла проверку. "
                          "Программа осталась прежней.");
}

bool signatureValid(const QByteArray &data, const QByteArray &signature, const QByteArray &key)
{
    // Checking both lengths first matters because libsodium reads fixed-size buffers from these
    // raw pointers.
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES || key.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(data.constData()), quint64(data.size()),
                                       reinterpret_cast<const unsigned char *>(key.constData()))
           == 0;
}

QByteArray signedContent(const QString &version, const QByteArray &archive)
{
    return "KvironDesk " + version.toLatin1() + '\n' + QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
}

std::optional<QString> signedVersion(const QByteArray &archive, const QByteArray &signatureFile, const QByteArray &key)
{
    // A file shorter than 64 bytes gives a short signature that signatureValid refuses. The
    // version must be one to four dot-separated groups of at most nine digits, which keeps
    // versionAbove's toLongLong in range.
    const QByteArray signature = signatureFile.left(crypto_sign_BYTES);
    const QByteArray version = signatureFile.mid(crypto_sign_BYTES);
    static const QRegularExpression versionForm(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    if (!versionForm.match(QString::fromLatin1(version)).hasMatch())
        return std::nullopt;
    if (!signatureValid(signedContent(QString::fromLatin1(version), archive), signature, key))
        return std::nullopt;
    return QString::fromLatin1(version);
}

bool versionAbove(const QString &offered, const QString &running)
{
    const QStringList a = offered.split(QLatin1Char('.'));
    const QStringList b = running.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        bool okA = true, okB = true;
        const qlonglong x = i < a.size() ? a[i].toLongLong(&okA) : 0;
        const qlonglong y = i < b.size() ? b[i].toLongLong(&okB) : 0;
        if (!okA || !okB)
            return false;
        if (x != y)
            return x > y;
    }
    return false;
}

QString notDownloadedText() { return QStringLiteral("Не удалось загрузить обновление с сервера. Программа осталась прежней."); }

QString noProgramText()
{
    return QStringLiteral("Обновление не установлено: в архиве обновления нет программы или она повреждена. "
                          "Программа осталась прежней.");
}

QString notNewerText(const QString &offered)
{
    return QStringLiteral("Обновление не установлено: версия %1 в архиве обновления не новее установленной %2. "
                          "Программа осталась прежней.")
        .arg(offered, runningVersionText());
}

bool isProgram(const QByteArray &bytes)
{
    const auto header = elfHeader(bytes);
    const auto &running = runningHeader();
    // Only fixed executables and position-independent ones (ET_DYN) pass; empty bytes have no
    // header and fail.
    if (!header || (header->e_type != ET_EXEC && header->e_type != ET_DYN))
        return false;
    return !running
           || (header->e_ident[EI_CLASS] == running->e_ident[EI_CLASS] && header->e_ident[EI_DATA] == running->e_ident[EI_DATA]
               && header->e_machine == running->e_machine);
}

Outcome downloadAndInstall(const QString &programFolder)
{
    const auto archive = download(QString::fromLatin1(kArchivePath));
    // The bound is exclusive: an archive of exactly 10000 bytes is refused as not downloaded.
    if (!archive || archive->size() <= kMinArchiveSize) {
        ui::showUnderTitle(notDownloadedText(), ui::Icon::Error);
        return Outcome::NotDownloaded;
    }
    const auto signature = download(QString::fromLatin1(kSignaturePath));
    // A missing signature file is reported as Rejected, not NotDownloaded.
    const auto version = signature ? signedVersion(*archive, *signature, publicKey()) : std::nullopt;
    if (!version) {
        ui::showUnderTitle(rejectedText(), ui::Icon::Error);
        return Outcome::Rejected;
    }
    if (!versionAbove(*version, runningVersionText())) {
        ui::showUnderTitle(notNewerText(*version), ui::Icon::Error);
        return Outcome::NotNewer;
    }
    QByteArray program;
    try {
        // A ZipError becomes an empty program, which isProgram refuses, giving NoEntry.
        program = sys::readZipEntry(*archive, QString::fromLatin1(kProgramFile), kMaxProgramSize);
    } catch (const sys::ZipError &) {
        program.clear();
    }
    if (!isProgram(program)) {
        ui::showUnderTitle(noProgramText(), ui::Icon::Error);
        return Outcome::NoEntry;
    }
    return install(programFolder, program);
}

namespace {
bool renameWithQFile(const QString &from, const QString &to) { return QFile::rename(from, to); }
// Process-wide; every later install uses whatever setRenameFile last placed here.
RenameFile currentRename = renameWithQFile;
}

// nullptr restores the QFile::rename default.
void setRenameFile(RenameFile rename) { currentRename = rename ? rename : renameWithQFile; }

Outcome install(const QString &programFolder, const QByteArray &program)
{
    const QString current = programFolder + '/' + QString::fromLatin1(kProgramFile);
    const QString old = programFolder + '/' + QString::fromLatin1(kOldProgramFile);
    const QString next = programFolder + '/' + QString::fromLatin1(kNewProgramFile);

    // Mode 0755 makes the new file executable once it takes the program's name.
    sys::AsideFile written(next, 0755);
    if (!written.write(program))
        return failed(QStringLiteral("Не могу записать новую версию программы: ") + written.error());
    // The old copy must go first so the current program can take its name; failing here leaves the
    // current program untouched.
    if (QFile::exists(old) && !QFile::remove(old)) {
        ui::showUnderTitle(QStringLiteral("Не могу удалить старую версию файла!"), ui::Icon::Error);
        return Outcome::OldNotDeletable;
    }
    const bool hadProgram = QFile::exists(current);
    // On a first install there is no current program, so this rename and the later rollback are
    // skipped.
    if (hadProgram && !currentRename(current, old))
        return failed(QStringLiteral("Не могу переименовать файл программы!"));
    if (!currentRename(next, current)) {
        // The rollback's own result is not checked.
        if (hadProgram)
            currentRename(old, current);
        return failed(QStringLiteral("Не могу установить новую версию программы!"));
    }
    // Reached only after the new file holds the program's name.
    written.moved();
    ui::showUnderTitle(QStringLiteral("Обновление получено. Запустите программу заново!"), ui::Icon::Information);
    return Outcome::Installed;
}

}
