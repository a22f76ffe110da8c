/*
 * Starts the sync program as a separate process against temporary folders and checks from outside
 * how it guards its single instance. A second start must exit at once while the first keeps
 * running. A lock folder reached through a symbolic link must be refused, with a message on
 * standard error, and left untouched. Each process is launched by startSync with its folders
 * passed through the environment. The tests then poll files, output and process state, each with a
 * bounded wait.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// KvironSync started as a program of its own, in a folder without a database.
QProcess *startSync(const QTemporaryDir &dir, const QStringList &args = {}, int delayMs = 0, const QString &lockDir = {})
{
    // The caller owns the returned process; each test wraps it in a unique_ptr at once.
    auto *process = new QProcess;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVIRON_PROGRAM_DIR"), dir.path());
    // An empty lockDir puts the lock in the program folder itself, so both starts in the first
    // test share one lock.
    env.insert(QStringLiteral("KVIRON_LOCK_DIR"), lockDir.isEmpty() ? dir.path() : lockDir);
    env.insert(QStringLiteral("KVIRON_SYNC_START_DELAY_MS"), QString::number(delayMs));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(dir.path());
    // The start is not waited on here; callers call waitForStarted or waitForFinished themselves.
    process->start(QStringLiteral(KV_SYNC_PROGRAM), args);
    return process;
}

TEST(SyncInstance, ASecondStartEndsAtOnceAndTheFirstRunsOn)
{
    QTemporaryDir dir;
    std::unique_ptr<QProcess> first(startSync(dir));
    ASSERT_TRUE(first->waitForStarted());
    // The first one holds the lock once its request socket is there.
    for (int i = 0; i < 100 && !QFile::exists(dir.filePath(QStringLiteral("KvironSyncMutexFlag.socket"))); ++i)
        first->waitForFinished(100);
    // The loop makes up to 100 waits of 100 ms, about 10 s. waitForFinished serves as a sleep that
    // returns early if the first process dies, and this check then catches that.
    ASSERT_EQ(first->state(), QProcess::Running);

    QElapsedTimer clock;
    clock.start();
    // The 10000 ms start delay is longer than the 8000 ms allowed below, so finishing in time
    // shows the second start ended before any delay.
    std::unique_ptr<QProcess> second(startSync(dir, {}, 10000));
    ASSERT_TRUE(second->waitForFinished(8000)); // no start delay for a second start
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardOutput().isEmpty());

    std::unique_ptr<QProcess> asking(startSync(dir, {QStringLiteral("--settings")}));
    ASSERT_TRUE(asking->waitForFinished(8000));
    EXPECT_EQ(asking->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    ::kill(pid_t(first->processId()), SIGTERM);
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_EQ(first->exitCode(), 0);
}

// A lock folder that is a link: KvironSync says why it does not start, and makes
// nothing there (no request socket).
TEST(SyncInstance, AnUntrustedLockFolderIsSaidAndLeftAlone)
{
    QTemporaryDir dir, elsewhere;
    const QString linked = dir.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), linked));
    std::unique_ptr<QProcess> sync(startSync(dir, {}, 0, linked));
    ASSERT_TRUE(sync->waitForStarted());
    QByteArray log;
    QElapsedTimer clock;
    clock.start();
    // Standard error is read until the link path appears, 30 s pass or the process exits,
    // whichever comes first.
    while (!QString::fromUtf8(log).contains(linked) && clock.elapsed() < 30000 && sync->state() == QProcess::Running) {
        sync->waitForReadyRead(200);
        log += sync->readAllStandardError();
    }
    // The state is taken before kill, which would otherwise always leave it NotRunning.
    const bool stillUp = sync->state() == QProcess::Running;
    sync->kill();
    sync->waitForFinished(10000);
    EXPECT_TRUE(QString::fromUtf8(log).contains(QStringLiteral("Программа не запущена"))) << log.toStdString();
    EXPECT_TRUE(QString::fromUtf8(log).contains(linked)) << log.toStdString();
    // Either outcome is accepted: the program may stay up after reporting, or exit with a nonzero
    // code.
    EXPECT_TRUE(stillUp || sync->exitCode() != 0);
    // Nothing may be created through the link in the folder it points to.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

}
