/*
 * Tests startup::refreshSyncProgram and startup::BackgroundSyncRefresh. The first writes new
 * KvironSync contents into a folder, with the previous program checked as KvironSync.old. The
 * second gets the contents from a callback, and its holder's scope end is expected to leave a
 * complete file. A parameter table sets which files exist beforehand and what is locked, then
 * checks both files, mode 0755 on a newly written program and that no stray file remains. Another
 * test checks the build's archive against the built program.
 */
#include "tests/workplace/support/LockedPath.h"
#include "tests/workplace/support/TestFiles.h"
#include "workplace/start/SyncProgramRefresh.h"

#include "platform/sys/ZipReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <optional>
#include <stdexcept>

namespace {

using testfiles::contentOf;
using testfiles::put;

const QByteArray kNew = "new program";
const QByteArray kCurrent = "current program";
const QByteArray kOld = "old program";


// What LockedPath holds while the refresh runs.
enum class Lock {
    Nothing,
    ProgramFile,
    Folder
};

struct RefreshCase
{
    const char *name;
    std::optional<QByteArray> before;    // KvironSync
    std::optional<QByteArray> beforeOld; // KvironSync.old
    Lock lock;
    // The expected contents afterwards; nullopt means the file must not exist.
    std::optional<QByteArray> after;
    std::optional<QByteArray> afterOld;
};

// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const RefreshCase &c, std::ostream *os) { *os << c.name; }

class SyncRefreshTable : public ::testing::TestWithParam<RefreshCase>
{};

TEST_P(SyncRefreshTable, FileStatesAfterStart)
{
    const RefreshCase &c = GetParam();
    QTemporaryDir dir;
    const QString program = dir.filePath("KvironSync");
    const QString old = dir.filePath("KvironSync.old");
    if (c.before)
        put(program, *c.before);
    if (c.beforeOld)
        put(old, *c.beforeOld);

    {
        // The lock lives only in this block, so it is released before the files are checked.
        std::optional<LockedPath> lock;
        if (c.lock == Lock::ProgramFile)
            lock.emplace(program);
        else if (c.lock == Lock::Folder)
            lock.emplace(dir.path());
        if (lock && !lock->locked())
            GTEST_SKIP() << "this system cannot lock a path";
        startup::refreshSyncProgram(dir.path(), kNew);
    }

    EXPECT_EQ(contentOf(program), c.after);
    EXPECT_EQ(contentOf(old), c.afterOld);
    if (c.after == kNew) {
        EXPECT_EQ(testfiles::modeOf(program), 0755);
    }
    // For example, "Present" expects two files (the new program and the old one) and "None"
    // expects only the program.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), int(c.after.has_value()) + int(c.afterOld.has_value())) << "no temporary file left behind";
}

// For example, "ProgramLocked" keeps the current program but leaves no KvironSync.old, while
// "UnwritableFolder" leaves both files as they were.
INSTANTIATE_TEST_SUITE_P(States, SyncRefreshTable,
                         ::testing::Values(RefreshCase{"None", {}, {}, Lock::Nothing, kNew, {}},
                                           RefreshCase{"Present", kCurrent, {}, Lock::Nothing, kNew, kCurrent},
                                           RefreshCase{"PresentWithOld", kCurrent, kOld, Lock::Nothing, kNew, kCurrent},
                                           RefreshCase{"OnlyOld", {}, kOld, Lock::Nothing, kNew, {}},
                                           RefreshCase{"ProgramLocked", kCurrent, kOld, Lock::ProgramFile, kCurrent, {}},
                                           RefreshCase{"UnwritableFolder", kCurrent, kOld, Lock::Folder, kCurrent, kOld}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SyncRefresh, NothingToWriteLeavesFolderAlone)
{
    QTemporaryDir dir;
    put(dir.filePath("KvironSync"), kCurrent);
    // Empty contents mean there is nothing to write, so no .old copy is made either.
    startup::refreshSyncProgram(dir.path(), {});
    EXPECT_EQ(contentOf(dir.filePath("KvironSync")), kCurrent);
    EXPECT_FALSE(QFile::exists(dir.filePath("KvironSync.old")));
}

TEST(SyncRefresh, BuildPacksTheKvironSyncProgram)
{
    const auto archive = contentOf(QStringLiteral(KV_SYNC_ZIP));
    ASSERT_TRUE(archive.has_value());
    const auto program = contentOf(QStringLiteral(KV_SYNC_PROGRAM));
    ASSERT_TRUE(program.has_value());
    // The KvironSync entry of the packed archive must match the built program byte for byte.
    EXPECT_EQ(sys::readZipEntry(*archive, QStringLiteral("KvironSync")), *program);
}

}

// The refresh runs beside the start; whoever holds it waits for the file to be
// complete, and a failing unpack changes nothing.
TEST(SyncRefresh, BackgroundRefreshIsCompleteWhenItsHolderEnds)
{
    QTemporaryDir dir;
    put(dir.filePath("KvironSync"), kCurrent);
    std::atomic<bool> started = false;
    {
        // The callback flags its start, then sleeps 200 ms, so the check below runs while the
        // refresh is still busy.
        const startup::BackgroundSyncRefresh refresh(dir.path(), [&] {
            started = true;
            QThread::msleep(200);
            return kNew;
        });
        while (!started)
            QThread::yieldCurrentThread();
        EXPECT_EQ(contentOf(dir.filePath("KvironSync")), kCurrent) << "the start is not held up";
    }
    // After the holder's scope ends, the new program is in place and the former one is kept as
    // .old.
    EXPECT_EQ(contentOf(dir.filePath("KvironSync")), kNew);
    EXPECT_EQ(contentOf(dir.filePath("KvironSync.old")), kCurrent);

    {
        // A callback that throws must neither escape the holder nor touch the program.
        const startup::BackgroundSyncRefresh failing(dir.path(), []() -> QByteArray { throw std::runtime_error("bad archive"); });
    }
    EXPECT_EQ(contentOf(dir.filePath("KvironSync")), kNew);
}
