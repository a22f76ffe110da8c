#include "platform/sys/InstanceLock.h"

#include <QDir>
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
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
    // It stopped before the main window: no KvironSync, settings or database written.
    EXPECT_TRUE(QDir(programDir.path()).isEmpty());
}

}
