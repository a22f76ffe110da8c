/*
 * Checks `sys::processLauncher()` both ways. A `ScopedLauncherFake` takes over while it lives,
 * records each `startDetached` call and answers with its `succeed` flag. When its scope ends the
 * real launcher is back. The real launcher starts a test helper inside a temporary folder and
 * refuses a path where no file exists.
 */
#include "platform/sys/ProcessEvents.h"
#include "platform/sys/ProcessLauncher.h"
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ProcessLauncher, FakeRecordsStartsAndIsRemovedWithItsScope)
{
    sys::ProcessLauncher *real = &sys::processLauncher();
    {
        sys::ScopedLauncherFake fake;
        fake.succeed = false;
        // The call goes through `processLauncher()`, not through the fake, so the test proves the
        // fake was installed globally; false comes from `succeed`.
        EXPECT_FALSE(sys::processLauncher().startDetached("/opt/kv/KvironSync", "/opt/kv"));
        ASSERT_EQ(fake.starts.size(), 1);
        EXPECT_EQ(fake.starts[0].program, QStringLiteral("/opt/kv/KvironSync"));
        EXPECT_EQ(fake.starts[0].workingFolder, QStringLiteral("/opt/kv"));
    }
    // Comparing addresses shows the fake's destructor restored the very same launcher object.
    EXPECT_EQ(&sys::processLauncher(), real);
}

TEST(ProcessLauncher, SystemLauncherStartsTheProgramInTheWorkingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(sys::processLauncher().startDetached(QStringLiteral(KV_SYS_TEST_HELPER), dir.path()));
    // The helper, started without arguments, marks its working folder.
    while (!QFile::exists(dir.filePath("started")))
        sys::processEventsFor(std::chrono::milliseconds(20));
    SUCCEED();
}

TEST(ProcessLauncher, MissingProgramIsNotStarted)
{
    QTemporaryDir dir;
    // The fresh temporary folder is empty, so the path names no file and the launcher must answer
    // false without starting anything.
    EXPECT_FALSE(sys::processLauncher().startDetached(dir.filePath("KvironSync"), dir.path()));
}

}
