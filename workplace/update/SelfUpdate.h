#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// KvironDesk's own update from the web service: the descriptor "ver.ini" says
// whether another version is on offer; the archive "KvironDesk.zip" holds the new
// program as its entry "KvironDesk" and is accepted only with a valid Ed25519
// signature, published beside it as "KvironDesk.zip.sig".
//
// KvironDesk.zip.sig: the 64-byte detached signature, then the version of the
// archive's program as ASCII text ("1.0.0.2"). The signature covers
// signedContent(version, archive), so a replayed older archive names its own,
// older version, and only a version above the running one is installed.
namespace selfupdate {

inline constexpr const char *kProgramFile = "KvironDesk";
inline constexpr const char *kOldProgramFile = "KvironDesk.old";
inline constexpr const char *kNewProgramFile = "KvironDesk.new";
inline constexpr const char *kArchivePath = "/downloads/Zizudivezur/KvironDesk.zip";
inline constexpr const char *kSignaturePath = "/downloads/Zizudivezur/KvironDesk.zip.sig";
// An archive of this size or less is no archive (a failed or empty download).
inline constexpr qint64 kMinArchiveSize = 10000;
// The largest program file an archive may unpack to.
inline constexpr qint64 kMaxProgramSize = 128LL * 1024 * 1024;

// The running program's version text (major.minor.release.build).
QString runningVersionText();

// "http://" + serverAddress + "/downloads/Zizudivezur/ver.ini"
QString descriptorUrl(const QString &serverAddress);

// The value of Name=Value lines: the first line whose name matches without regard
// to case; the text after the first "=". Empty when there is none.
QString descriptorValue(const QStringList &lines, const QString &name);

// True when the descriptor offers an update: LastVersion (trimmed) differs from the
// running version and LastConfig is exactly "1".
bool descriptorOffersUpdate(const QStringList &lines, const QString &runningVersion);

// Fetches the descriptor and answers descriptorOffersUpdate(); false when the
// web service does not answer.
bool updateOffered(const QString &serverAddress);

// The Ed25519 public key (32 bytes) that update archives are checked against:
// the build's key unless a test put another in place.
QByteArray publicKey();
void setPublicKey(const QByteArray &key);

// True when a public key is in place; without one no archive could ever be
// accepted, so no update is offered.
bool updateCheckable();

// Shown when an archive is refused for its signature.
QString rejectedText();

// True when `signature` is a valid detached Ed25519 signature of `data` under `key`.
bool signatureValid(const QByteArray &data, const QByteArray &signature, const QByteArray &key);

// What the signature of an update covers: "KvironDesk " + version + LF + the
// lower-case hex SHA-256 of the archive.
QByteArray signedContent(const QString &version, const QByteArray &archive);
// The version that a signature file names for `archive`, when its signature is
// valid under `key`; nothing otherwise.
std::optional<QString> signedVersion(const QByteArray &archive, const QByteArray &signatureFile, const QByteArray &key);
// True when both are dotted whole numbers and `offered` is above `running`
// (missing parts count as 0).
bool versionAbove(const QString &offered, const QString &running);

// True when `bytes` are a program that can run here: an ELF executable (fixed or
// position-independent) of the running program's class, byte order and machine.
bool isProgram(const QByteArray &bytes);

// Shown when a download fails, an archive holds no program, or its version is not newer.
QString notDownloadedText();
QString noProgramText();
QString notNewerText(const QString &offered);

enum class Outcome {
    NotDownloaded,   // no reply, or 10000 bytes or less; notDownloadedText() was shown
    Rejected,        // no valid signature; rejectedText() was shown
    NotNewer,        // the signed version is not above the running one; notNewerText() was shown
    NoEntry,         // no program entry, or one that is damaged, oversized, a link or no program; noProgramText() was shown
    OldNotDeletable, // "Не могу удалить старую версию файла!" was shown
    InstallFailed,   // writing or renaming failed; shown in an error box
    Installed,       // "Обновление получено. Запустите программу заново!" was shown
};

// Downloads, checks and installs the update into `programFolder`. The folder is
// never left without a program: the new file is written as KvironDesk.new, then
// the old KvironDesk.old is deleted, KvironDesk becomes KvironDesk.old and the new
// file takes its name; when that last step fails the old program is put back.
Outcome downloadAndInstall(const QString &programFolder);

// The file rename the install step uses (QFile::rename unless a test put another in place).
using RenameFile = bool (*)(const QString &from, const QString &to);
void setRenameFile(RenameFile rename); // nullptr: QFile::rename

// The install step alone, with `program` the checked program file.
Outcome install(const QString &programFolder, const QByteArray &program);

}
