/*
 * Tests InstanceLock, a named per-account lock that keeps a second copy of the program from
 * starting. It is tried inside one process and across processes run from the helper binary
 * KV_SYS_TEST_HELPER. tryAcquire answers no value when the lock is taken elsewhere. It answers a
 * value with held() false when it cannot lock at all, either because the folder is unusable or
 * because it refused, with the reason in refusal(). Further tests check how lockFilePath picks the
 * folder from the lockDir override, XDG_RUNTIME_DIR and TMPDIR, the modes it gives, and that
 * linked or foreign folders and files are refused and left unchanged.
 */
#include "tests/common/FileTraps.h"
#include "platform/sys/InstanceLock.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString lockName = QStringLiteral("KvironDeskMutexFlag");

class InstanceLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Every fixture test locks inside its own temporary folder.
        env.lockDir = dir.path();
    }

    // Starts the helper in `mode`; answers its first output line.
    QString startHelper(QProcess &helper, const QString &mode)
    {
        // The helper gets the mode, the lock folder and the lock name as its three arguments.
        helper.start(QStringLiteral(KV_SYS_TEST_HELPER), {mode, dir.path(), lockName});
        EXPECT_TRUE(helper.waitForStarted());
        // Waits with no timeout until a whole line arrives or the helper exits; if it exits
        // silently, readLine gives an empty string.
        while (!helper.canReadLine() && helper.state() == QProcess::Running)
            helper.waitForReadyRead(-1);
        return QString::fromLatin1(helper.readLine()).trimmed();
    }

    QTemporaryDir dir;
    sys::Environment env;
};

TEST_F(InstanceLockTest, SecondHolderInOneProcessIsRefusedUntilTheFirstGoes)
{
    auto first = sys::InstanceLock::tryAcquire(lockName, env);
    ASSERT_TRUE(first.has_value());
    // A second acquire of the same name fails even within one process, while another name is
    // independent.
    EXPECT_FALSE(sys::InstanceLock::tryAcquire(lockName, env).has_value());
    EXPECT_TRUE(sys::InstanceLock::tryAcquire(QStringLiteral("KvironSyncMutexFlag"), env).has_value());

    // Resetting the optional destroys the lock, which frees the name.
    first.reset();
    EXPECT_TRUE(sys::InstanceLock::tryAcquire(lockName, env).has_value());
}

TEST_F(InstanceLockTest, HeldByAnotherProcessIsRefusedAndFreeAfterItDies)
{
    QProcess holder;
    ASSERT_EQ(startHelper(holder, QStringLiteral("hold")), QStringLiteral("locked"));

    EXPECT_FALSE(sys::InstanceLock::tryAcquire(lockName, env).has_value());

    // Killing the holder frees the lock without any unlock call from it.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(-1));
    EXPECT_TRUE(sys::InstanceLock::tryAcquire(lockName, env).has_value());
}

TEST_F(InstanceLockTest, AnotherProcessIsRefusedWhileThisOneHolds)
{
    auto lock = sys::InstanceLock::tryAcquire(lockName, env);
    ASSERT_TRUE(lock.has_value());

    QProcess second;
    EXPECT_EQ(startHelper(second, QStringLiteral("hold")), QStringLiteral("busy"));
    ASSERT_TRUE(second.waitForFinished(-1));
    // Exit code 1 is the helper's answer when the lock is busy.
    EXPECT_EQ(second.exitCode(), 1);
}

TEST_F(InstanceLockTest, ProgramStartedByTheHolderDoesNotKeepTheLock)
{
    QProcess spawner;
    // The spawner prints the pid of a detached child it started while holding the lock, then exits
    // without unlocking.
    const qint64 childPid = startHelper(spawner, QStringLiteral("spawn")).toLongLong();
    ASSERT_GT(childPid, 0);
    ASSERT_TRUE(spawner.waitForFinished(-1));

    // The result is taken before the child is killed and checked after, so a failing check does
    // not leave the child running. A free lock shows the child did not inherit it.
    const bool freed = sys::InstanceLock::tryAcquire(lockName, env).has_value();
    ::kill(static_cast<pid_t>(childPid), SIGKILL);
    EXPECT_TRUE(freed);
}

TEST_F(InstanceLockTest, MissingLockFolderIsMadeAndAnUnusableOneDoesNotStopTheProgram)
{
    // A lock folder two levels below an existing one is created on demand.
    env.lockDir = dir.filePath("run/kviron");
    auto lock = sys::InstanceLock::tryAcquire(lockName, env);
    ASSERT_TRUE(lock.has_value());
    EXPECT_TRUE(lock->held());
    EXPECT_FALSE(sys::InstanceLock::tryAcquire(lockName, env).has_value());

    QFile plainFile(dir.filePath("file"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    env.lockDir = plainFile.fileName();
    // A plain file given as the lock folder yields a value with held() false, so the program
    // starts without a lock instead of being stopped.
    auto unusable = sys::InstanceLock::tryAcquire(lockName, env);
    ASSERT_TRUE(unusable.has_value());
    EXPECT_FALSE(unusable->held());
}

// Sets an environment variable for the scope; unset when `value` is empty.
class ScopedVariable
{
public:
    // Keeps the old value and whether the variable existed, so the destructor can restore or unset
    // it. An empty value cannot be set, only unset.
    ScopedVariable(const char *name, const QString &value) : name_(name), previous_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedVariable()
    {
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    QByteArray previous_;
    bool had_;
};

int modeOf(const QString &path)
{
    struct stat st
    {};
    // Here only the 0777 permission bits are compared.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The per-account folder inside the temp folder carries the user id, e.g. kviron-1000 for uid
// 1000.
QString ownTempFolder(const QTemporaryDir &temp) { return temp.filePath("kviron-" + QString::number(::getuid())); }

TEST(InstanceLockPath, OverrideElseOwnRuntimeFolderElseOwnFolderInTemp)
{
    sys::Environment env;
    env.lockDir = QStringLiteral("/some/dir");
    EXPECT_EQ(sys::InstanceLock::lockFilePath(lockName, env), QStringLiteral("/some/dir/KvironDeskMutexFlag"));
    // Without the override, the path depends on the environment variables set below.
    env.lockDir.reset();

    QTemporaryDir runtime, temp;
    // TMPDIR points at a test folder, so the fallback lands there and not in the system temp
    // folder.
    const ScopedVariable tmpdir("TMPDIR", temp.path());
    {
        const ScopedVariable xdg("XDG_RUNTIME_DIR", runtime.path());
        EXPECT_EQ(sys::InstanceLock::lockFilePath(lockName, env), runtime.filePath(lockName));
    }
    // A runtime folder that is a link is not this account's own: the temp folder's is used.
    ASSERT_TRUE(QFile::link(runtime.path(), temp.filePath("runtime-link")));
    for (const QString &runtimeDir : {temp.filePath("runtime-link"), QString()}) {
        const ScopedVariable xdg("XDG_RUNTIME_DIR", runtimeDir);
        // A linked runtime folder and an unset variable both fall back to the per-account folder
        // in TMPDIR.
        EXPECT_EQ(sys::InstanceLock::lockFilePath(lockName, env), ownTempFolder(temp) + "/" + lockName);
    }

    // The temp folder's own is made for this account alone, or narrowed to it.
    const ScopedVariable xdg("XDG_RUNTIME_DIR", QString());
    for (const bool existing : {false, true}) {
        if (existing) {
            // The second pass widens the folder made by the first to 0777, so the 0700 check shows
            // an existing folder is narrowed.
            ASSERT_EQ(::chmod(QFile::encodeName(ownTempFolder(temp)).constData(), 0777), 0);
        }
        auto lock = sys::InstanceLock::tryAcquire(lockName, env);
        ASSERT_TRUE(lock.has_value());
        EXPECT_TRUE(lock->held());
        EXPECT_TRUE(lock->refusal().isEmpty());
        EXPECT_EQ(modeOf(ownTempFolder(temp)), 0700);
        // The lock file itself is created with mode 0600.
        EXPECT_EQ(modeOf(ownTempFolder(temp) + "/" + lockName), 0600);
    }
}

// A lock folder or file that is a link or another account's: the start is refused,
// with the reason and the path, and nothing is made or changed there.
enum class Trap {
    ForeignFolder,
    LinkedFolder,
    ForeignFile,
    LinkedFile,
};

struct RefusalCase
{
    const char *name;
    Trap trap;
    bool inTemp; // the folder in the temp folder (no runtime folder), else KVIRON_LOCK_DIR
};
// Lets gtest print a case by its name in failure messages.
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class InstanceLockRefusal : public ::testing::TestWithParam<RefusalCase>
{};

TEST_P(InstanceLockRefusal, StartIsRefusedWithTheReason)
{
    const RefusalCase &c = GetParam();
    QTemporaryDir temp, elsewhere;
    const ScopedVariable tmpdir("TMPDIR", temp.path());
    const ScopedVariable xdg("XDG_RUNTIME_DIR", QString());
    sys::Environment env;
    // In temp mode the folder is the per-account one found through TMPDIR with XDG_RUNTIME_DIR
    // unset; otherwise it is passed as the override.
    const QString folder = c.inTemp ? ownTempFolder(temp) : temp.filePath("locks");
    if (!c.inTemp)
        env.lockDir = folder;
    const QString file = folder + "/" + lockName;

    std::optional<testenv::PlantedLink> link;
    // The path the refusal text must name: the folder for folder traps, the lock file for file
    // traps.
    QString named = folder;
    if (c.trap == Trap::LinkedFolder) {
        ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    } else {
        ASSERT_TRUE(QDir().mkdir(folder));
    }
    switch (c.trap) {
    case Trap::ForeignFolder:
        // Handing the folder to another account needs root, so without it the case is skipped.
        if (!testenv::giveToAnotherAccount(folder))
            GTEST_SKIP() << "only root can hand a folder to another account";
        break;
    case Trap::LinkedFolder: break;
    case Trap::ForeignFile: {
        QFile lockFile(file);
        ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
        lockFile.close();
        if (!testenv::giveToAnotherAccount(file))
            GTEST_SKIP() << "only root can hand a file to another account";
        named = file;
        break;
    }
    case Trap::LinkedFile:
        link.emplace(file);
        ASSERT_TRUE(link->planted());
        named = file;
        break;
    }

    auto lock = sys::InstanceLock::tryAcquire(lockName, env);
    // A refusal still returns a value, so it cannot be taken for another running instance.
    ASSERT_TRUE(lock.has_value()) << "refused as if another instance ran";
    EXPECT_FALSE(lock->held());
    // The refusal must open with the fixed refusal prefix and must name the trapped path.
    EXPECT_TRUE(lock->refusal().startsWith(QStringLiteral("Программа не запущена"))) << lock->refusal().toStdString();
    EXPECT_TRUE(lock->refusal().contains(named)) << lock->refusal().toStdString();
    // The link's target folder stays empty, so nothing was made through a linked folder.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    if (link) {
        EXPECT_TRUE(link->targetUntouched());
    }
    if (c.trap == Trap::ForeignFolder) {
        // Nothing is created inside another account's folder.
        EXPECT_FALSE(QFile::exists(file));
    }
}

// Seven cases; the lambda names each instance after its case name.
INSTANTIATE_TEST_SUITE_P(Traps, InstanceLockRefusal,
                         ::testing::Values(RefusalCase{"ForeignFolderInTemp", Trap::ForeignFolder, true},
                                           RefusalCase{"LinkedFolderInTemp", Trap::LinkedFolder, true},
                                           RefusalCase{"ForeignFileInTemp", Trap::ForeignFile, true}, RefusalCase{"LinkedFileInTemp", Trap::LinkedFile, true},
                                           RefusalCase{"ForeignGivenFolder", Trap::ForeignFolder, false},
                                           RefusalCase{"LinkedGivenFolder", Trap::LinkedFolder, false},
                                           RefusalCase{"LinkedGivenFile", Trap::LinkedFile, false}),
                         [](const auto &info) { return std::string(info.param.name); });

}
