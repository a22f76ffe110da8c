#include "platform/sys/InstanceLock.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <unistd.h>

namespace {

const QString lockName = QStringLiteral("KvironDeskMutexFlag");

class InstanceLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        env.lockDir = dir.path();
    }

    // Starts the helper in `mode`; answers its first output line.
    QString startHelper(QProcess &helper, const QString &mode)
    {
        helper.start(QStringLiteral(KV_SYS_TEST_HELPER), {mode, dir.path(), lockName});
        EXPECT_TRUE(helper.waitForStarted());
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
    EXPECT_FALSE(sys::InstanceLock::tryAcquire(lockName, env).has_value());
    EXPECT_TRUE(sys::InstanceLock::tryAcquire(QStringLiteral("KvironSyncMutexFlag"), env).has_value());

    first.reset();
    EXPECT_TRUE(sys::InstanceLock::tryAcquire(lockName, env).has_value());
}

TEST_F(InstanceLockTest, HeldByAnotherProcessIsRefusedAndFreeAfterItDies)
{
    QProcess holder;
    ASSERT_EQ(startHelper(holder, QStringLiteral("hold")), QStringLiteral("locked"));

    EXPECT_FALSE(sys::InstanceLock::tryAcquire(lockName, env).has_value());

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
    EXPECT_EQ(second.exitCode(), 1);
}

TEST_F(InstanceLockTest, ProgramStartedByTheHolderDoesNotKeepTheLock)
{
    QProcess spawner;
    const qint64 childPid = startHelper(spawner, QStringLiteral("spawn")).toLongLong();
    ASSERT_GT(childPid, 0);
    ASSERT_TRUE(spawner.waitForFinished(-1));

    const bool freed = sys::InstanceLock::tryAcquire(lockName, env).has_value();
    ::kill(static_cast<pid_t>(childPid), SIGKILL);
    EXPECT_TRUE(freed);
}

TEST_F(InstanceLockTest, MissingLockFolderIsMadeAndAnUnusableOneDoesNotStopTheProgram)
{
    env.lockDir = dir.filePath("run/kviron");
    auto lock = sys::InstanceLock::tryAcquire(lockName, env);
    ASSERT_TRUE(lock.has_value());
    EXPECT_TRUE(lock->held());
    EXPECT_FALSE(sys::InstanceLock::tryAcquire(lockName, env).has_value());

    QFile plainFile(dir.filePath("file"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    env.lockDir = plainFile.fileName();
    auto unusable = sys::InstanceLock::tryAcquire(lockName, env);
    ASSERT_TRUE(unusable.has_value());
    EXPECT_FALSE(unusable->held());
}

TEST(InstanceLockPath, OverrideRuntimeAndTempFolders)
{
    sys::Environment env;
    env.lockDir = QStringLiteral("/some/dir");
    EXPECT_EQ(sys::InstanceLock::lockFilePath(lockName, env), QStringLiteral("/some/dir/KvironDeskMutexFlag"));

    env.lockDir.reset();
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EXPECT_EQ(sys::InstanceLock::lockFilePath(lockName, env), runtime.filePath(lockName));

    qunsetenv("XDG_RUNTIME_DIR");
    const QString inTemp = sys::InstanceLock::lockFilePath(lockName, env);
    EXPECT_TRUE(inTemp.endsWith(lockName + "-" + QString::number(::getuid()))) << inTemp.toStdString();
}

}
