/*
 * Tests how the desk program starts when its single-instance lock is already held or its lock
 * folder is not acceptable. The first and third tests run the real program (KV_DESK_PROGRAM) with
 * the lock and program folders given through KVIRON_LOCK_DIR and KVIRON_PROGRAM_DIR. The second
 * calls ui::startRefused directly. An empty program folder afterwards shows that the start wrote
 * nothing.
 */
#include "tests/common/FileTraps.h"
#include "platform/sys/InstanceLock.h"
#include "platform/ui/RecordingMessageService.h"
#include "platform/ui/StartRefusal.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SecondStart, EndsAtOnceWithCodeZeroAndNoWindow)
{
    QTemporaryDir lockDir;
    QTemporaryDir programDir;
    sys::Environment env;
    env.lockDir = lockDir.path();
    // Taken in this process so that the program started below is expected to find it held.
    const auto first = sys::InstanceLock::tryAcquire(QStringLiteral("KvironDeskMutexFlag"), env);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(first->held());

    QProcess second;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("KVIRON_LOCK_DIR", lockDir.path());
    variables.insert("KVIRON_PROGRAM_DIR", programDir.path());
    variables.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(variables);
    second.start(QStringLiteral(KV_DESK_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // A start that finds the lock held is expected to exit silently, with nothing on stderr.
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
    // It stopped before the main window: no KvironSync, settings or database written.
    EXPECT_TRUE(QDir(programDir.path()).isEmpty());
}

// A lock folder that is a link, or (where the test may make one) another account's:
// the start is refused with a box that names it.
TEST(SecondStart, UntrustedLockFolderRefusesTheStartWithAMessage)
{
    QTemporaryDir dir;
    const QString linked = dir.filePath("linked"), foreign = dir.filePath("foreign");
    ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere") && QDir(dir.path()).mkdir("foreign"));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), linked));
    QStringList folders{linked};
    // Handing the folder to another account may not be possible here; then only the link case
    // runs.
    if (testenv::giveToAnotherAccount(foreign))
        folders << foreign;
    for (const QString &folder : folders) {
        sys::Environment env;
        env.lockDir = folder;
        const auto lock = sys::InstanceLock::tryAcquire(QStringLiteral("KvironDeskMutexFlag"), env);
        ASSERT_TRUE(lock.has_value());
        ui::ScopedMessageFake messages;
        // startRefused reports the refusal by returning true and shows exactly one error box that
        // names the folder.
        EXPECT_TRUE(ui::startRefused(*lock));
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].icon, ui::Icon::Error);
        EXPECT_TRUE(messages.shown[0].text.contains(folder)) << messages.shown[0].text.toStdString();
    }
    // Nothing was created through the link in its target folder.
    EXPECT_TRUE(QDir(dir.filePath("elsewhere")).isEmpty());
}

TEST(SecondStart, ProgramWithAnUntrustedLockFolderSaysWhyAndOpensNothing)
{
    QTemporaryDir lockDir, elsewhere, programDir;
    const QString linked = lockDir.filePath("linked");
    ASSERT_TRUE(QFile::link(elsewhere.path(), linked));
    QProcess desk;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("KVIRON_LOCK_DIR", linked);
    variables.insert("KVIRON_PROGRAM_DIR", programDir.path());
    variables.insert("QT_QPA_PLATFORM", "offscreen");
    desk.setProcessEnvironment(variables);
    desk.start(QStringLiteral(KV_DESK_PROGRAM), {});
    ASSERT_TRUE(desk.waitForStarted(60000));
    // The refusal is logged as its box goes up; the box waits for the user.
    QByteArray log;
    const QDeadlineTimer deadline(60000);
    // Reads stderr in 200 ms steps until the log names the linked folder, 60 seconds pass or the
    // program exits.
    while (!QString::fromUtf8(log).contains(linked) && !deadline.hasExpired() && desk.state() == QProcess::Running) {
        desk.waitForReadyRead(200);
        log += desk.readAllStandardError();
    }
    // Taken before the kill. A program still waiting on its box passes, and one that has already
    // exited must have failed with a nonzero code.
    const bool stillUp = desk.state() == QProcess::Running;
    desk.kill();
    desk.waitForFinished(10000);
    EXPECT_TRUE(QString::fromUtf8(log).contains(QStringLiteral("Программа не запущена"))) << log.toStdString();
    EXPECT_TRUE(QString::fromUtf8(log).contains(linked)) << log.toStdString();
    EXPECT_TRUE(stillUp || desk.exitCode() != 0);
    EXPECT_TRUE(QDir(programDir.path()).isEmpty());
    // Nothing was written through the link into the folder it points at.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

}
