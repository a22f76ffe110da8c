#include "SelfUpdate.h"

#include "data/net/HttpHelpers.h"
#include "data/net/WebServiceAddress.h"
#include "platform/sys/ZipReader.h"
#include "platform/ui/MessageService.h"

#include <QBuffer>
#include <QFile>
#include <sodium.h>
#include <unistd.h>

#ifndef KVIRON_UPDATE_PUBLIC_KEY
#define KVIRON_UPDATE_PUBLIC_KEY ""
#endif

namespace selfupdate {

namespace {

QByteArray &installedKey()
{
    static QByteArray key = QByteArray::fromHex(QByteArrayLiteral(KVIRON_UPDATE_PUBLIC_KEY));
    return key;
}

std::optional<QByteArray> download(const QString &path)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!DownloadStream(net::webServiceUrl(path), buffer))
        return std::nullopt;
    return buffer.data();
}

constexpr QFileDevice::Permissions kProgramMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;

// Writes the file whole and flushes it to the disk; the error text when that fails.
std::optional<QString> writeFlushed(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    const bool written = file.write(content) == content.size() && file.flush()
                         && ::fsync(file.handle()) == 0;
    const QString error = file.errorString();
    file.close();
    if (!written || !QFile::setPermissions(path, kProgramMode)) {
        QFile::remove(path);
        return written ? QStringLiteral("нет прав на файл") : error;
    }
    return std::nullopt;
}

Outcome failed(const QString &text)
{
    ui::showUnderTitle(text, ui::Icon::Error);
    return Outcome::InstallFailed;
}

}

QString runningVersionText() { return QStringLiteral(KVIRON_VERSION); }

QString descriptorUrl(const QString &serverAddress)
{
    return QStringLiteral("http://") + serverAddress + QStringLiteral("/downloads/Zizudivezur/ver.ini");
}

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
    return offered != runningVersion && descriptorValue(lines, QStringLiteral("LastConfig")) == QLatin1String("1");
}

bool updateOffered(const QString &serverAddress)
{
    QStringList lines;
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
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES
        || key.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(data.constData()),
                                       quint64(data.size()),
                                       reinterpret_cast<const unsigned char *>(key.constData()))
           == 0;
}

Outcome downloadAndInstall(const QString &programFolder)
{
    const auto archive = download(QString::fromLatin1(kArchivePath));
    if (!archive || archive->size() <= kMinArchiveSize)
        return Outcome::NotDownloaded;
    const auto signature = download(QString::fromLatin1(kSignaturePath));
    if (!signature || !signatureValid(*archive, *signature, publicKey())) {
        ui::showUnderTitle(rejectedText(), ui::Icon::Error);
        return Outcome::Rejected;
    }
    QByteArray program;
    try {
        program = sys::readZipEntry(*archive, QString::fromLatin1(kProgramFile), kMaxProgramSize);
    } catch (const sys::ZipError &) {
        return Outcome::NoEntry;
    }
    return install(programFolder, program);
}

namespace {
bool renameWithQFile(const QString &from, const QString &to) { return QFile::rename(from, to); }
RenameFile currentRename = renameWithQFile;
}

void setRenameFile(RenameFile rename)
{
    currentRename = rename ? rename : renameWithQFile;
}

Outcome install(const QString &programFolder, const QByteArray &program)
{
    const QString current = programFolder + '/' + QString::fromLatin1(kProgramFile);
    const QString old = programFolder + '/' + QString::fromLatin1(kOldProgramFile);
    const QString next = programFolder + '/' + QString::fromLatin1(kNewProgramFile);

    if (const auto error = writeFlushed(next, program))
        return failed(QStringLiteral("Не могу записать новую версию программы: ") + *error);
    if (QFile::exists(old) && !QFile::remove(old)) {
        QFile::remove(next);
        ui::showUnderTitle(QStringLiteral("Не могу удалить старую версию файла!"), ui::Icon::Error);
        return Outcome::OldNotDeletable;
    }
    const bool hadProgram = QFile::exists(current);
    if (hadProgram && !currentRename(current, old)) {
        QFile::remove(next);
        return failed(QStringLiteral("Не могу переименовать файл программы!"));
    }
    if (!currentRename(next, current)) {
        if (hadProgram)
            currentRename(old, current);
        QFile::remove(next);
        return failed(QStringLiteral("Не могу установить новую версию программы!"));
    }
    ui::showUnderTitle(QStringLiteral("Обновление получено. Запустите программу заново!"),
                       ui::Icon::Information);
    return Outcome::Installed;
}

}
