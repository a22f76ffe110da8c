/*
 * Builds the per-user engine root that prepare returns and that FIREBIRD and FIREBIRD_LOCK point
 * at. prepare finds the installed engine folder and makes the root as a folder owned by this
 * account. It then adds the intl and lock subfolders, writes the config, copies the intl files and
 * links the remaining entries. Only then does it set the environment. Every write goes to a
 * temporary name and is then renamed into place, and each helper skips the write when the target
 * already matches, so repeated or concurrent runs of one user see either the old entry or the new
 * one. Any failure throws Error through fail().
 */
#include "platform/db/EngineRoot.h"
#include "platform/db/Error.h"
#include "platform/sys/OwnFolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace fb {
namespace {

// Checked in this order; the first folder holding plugins/libEngine12.so is used.
const char *const systemRootCandidates[] = {
    "/usr/lib/x86_64-linux-gnu/firebird/3.0",
    "/usr/lib/aarch64-linux-gnu/firebird/3.0",
    "/usr/lib/firebird/3.0",
    "/opt/firebird",
};

// Entries of the system root used through a link.
const char *const linkedEntries[] = {
    "plugins", "firebird.msg", "plugins.conf", "databases.conf", "fbtrace.conf", "UDF", "lib",
};

[[noreturn]] void fail(const QString &what) { throw Error(QStringLiteral("Не удалось подготовить папку сервера базы данных: %1").arg(what)); }

// The process id keeps the temporary names of processes running at the same time apart.
QString uniqueSuffix() { return QStringLiteral(".%1.tmp").arg(::getpid()); }

// Writes the file through a temporary one and a rename, unless it already holds the text.
void writeFileIfDifferent(const QString &path, const QByteArray &content)
{
    QFile current(path);
    // Matching content is left untouched; a file that cannot be read falls through to a rewrite.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        fail(path);
}

void copyFileIfDifferent(const QString &from, const QString &to)
{
    const QFileInfo source(from), target(to);
    // Files are compared by size only; a link at the target is replaced by a real copy.
    if (target.exists() && !target.isSymLink() && target.size() == source.size())
        return;
    const QString temp = to + uniqueSuffix();
    // Removes a leftover from an earlier run that had the same process id.
    QFile::remove(temp);
    if (!QFile::copy(from, temp) || ::rename(QFile::encodeName(temp), QFile::encodeName(to)) != 0) {
        QFile::remove(temp);
        fail(to);
    }
}

void linkIfDifferent(const QString &target, const QString &link)
{
    // symLinkTarget is empty for anything that is not a link, so a link pointing elsewhere or a
    // plain file goes through the rename.
    if (QFileInfo(link).symLinkTarget() == target)
        return;
    const QString temp = link + uniqueSuffix();
    QFile::remove(temp);
    if (::symlink(QFile::encodeName(target), QFile::encodeName(temp)) != 0 || ::rename(QFile::encodeName(temp), QFile::encodeName(link)) != 0) {
        QFile::remove(temp);
        fail(link);
    }
}

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        fail(path);
    // Owner-only permissions are set again even when the folder already existed.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The root holds what the engine loads: a folder of this account alone, never one
// another account made or a link to one.
void makeRootFolder(const QString &path)
{
    // The parent is made first; whether the root itself is usable is decided by makeOwnFolder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const sys::FolderState state = sys::makeOwnFolder(path, true);
    if (state != sys::FolderState::Own)
        fail(sys::folderProblem(state, path));
}

QString &locationOverride()
{
    // Empty until setLocation is called; location then returns it as it stands.
    static QString root;
    return root;
}

QString accountHome()
{
    passwd entry{};
    passwd *found = nullptr;
    // Fixed 16 KiB buffer; a lookup error or a missing entry gives an empty home and the fallback
    // under /tmp.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    const QString home = QFile::decodeName(found->pw_dir);
    const QFileInfo info(home);
    // Only an absolute, existing and writable home is used.
    return home.startsWith(u'/') && info.isDir() && info.isWritable() ? home : QString();
}

} // namespace

QString EngineRoot::location()
{
    if (!locationOverride().isEmpty())
        return locationOverride();
    // Never from the session ($XDG_RUNTIME_DIR, $TMPDIR, $HOME): two programs of one user
    // with different lock folders would run two engines on one file.
    const QString home = accountHome();
    if (!home.isEmpty())
        return home + QStringLiteral("/.local/state/kviron-firebird");
    // The uid in the name keeps the folders of different accounts apart.
    return QStringLiteral("/tmp/kviron-firebird-%1").arg(::getuid());
}

QString EngineRoot::lockFolder()
{
    // A FIREBIRD_LOCK already in the environment wins, e.g. one set by an earlier prepare of this
    // process or inherited from a parent that ran it.
    const QString prepared = qEnvironmentVariable("FIREBIRD_LOCK");
    return prepared.isEmpty() ? location() + QStringLiteral("/lock") : prepared;
}

void EngineRoot::setLocation(const QString &root) { locationOverride() = root; }

QString EngineRoot::systemRoot()
{
    for (const char *candidate : systemRootCandidates) {
        if (QFileInfo::exists(QString::fromLatin1(candidate) + QStringLiteral("/plugins/libEngine12.so")))
            return QString::fromLatin1(candidate);
    }
    return {};
}

QByteArray EngineRoot::configText()
{
    return QByteArrayLiteral("# Written by the program at every start.\n"
                             "ServerMode = SuperClassic\n"
                             "Providers = Remote, Engine12\n"
                             "UdfAccess = None\n"
                             "DefaultDbCachePages = 2048\n");
}

QString EngineRoot::prepare()
{
    const QString system = systemRoot();
    // Nothing is created when no installed engine is found.
    if (system.isEmpty())
        fail(QStringLiteral("не найдены файлы Firebird 3"));
    const QString root = location();
    makeRootFolder(root);
    makeFolder(root + QStringLiteral("/intl"));
    makeFolder(root + QStringLiteral("/lock"));

    writeFileIfDifferent(root + QStringLiteral("/firebird.conf"), configText());
    const QDir intl(system + QStringLiteral("/intl"));
    // Only regular entries are listed; canonicalFilePath resolves links so that the content itself
    // is copied.
    for (const QFileInfo &entry : intl.entryInfoList(QDir::Files))
        copyFileIfDifferent(entry.canonicalFilePath(), root + QStringLiteral("/intl/") + entry.fileName());
    for (const char *name : linkedEntries) {
        const QString target = system + u'/' + QString::fromLatin1(name);
        // Entries the system root lacks are skipped.
        if (QFileInfo::exists(target))
            linkIfDifferent(target, root + u'/' + QString::fromLatin1(name));
    }

    // Set only after the folder is complete, so the environment never names a half-built root.
    qputenv("FIREBIRD", QFile::encodeName(root));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(root + QStringLiteral("/lock")));
    return root;
}

} // namespace fb
