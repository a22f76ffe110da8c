/*
 * Runs two writer processes at once against one temporary settings directory, each storing its own
 * prefixed keys in the Test section. It then parses the shared regparams.xml and checks that
 * neither process lost the other's values and that a regparams.bak file was left beside it.
 */
#include "data/settings/SettingsStore.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// KvironDesk and KvironSync writing different keys at the same time both
// keep every value they wrote.
TEST(SettingsTwoProcesses, DifferentKeysBothKept)
{
    QTemporaryDir dir;
    const int count = 40;
    QProcess desk, sync;
    // Both writers are started before either is waited on, so their writes can overlap.
    desk.start(SETTINGS_WRITER, {dir.path(), "desk", QString::number(count), "desk"});
    sync.start(SETTINGS_WRITER, {dir.path(), "sync", QString::number(count), "sync"});
    ASSERT_TRUE(desk.waitForFinished(60000));
    ASSERT_TRUE(sync.waitForFinished(60000));
    EXPECT_EQ(desk.exitCode(), 0);
    EXPECT_EQ(sync.exitCode(), 0);
    QFile f(dir.path() + "/regparams.xml");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto doc = SettingsDocument::parse(f.readAll());
    ASSERT_TRUE(doc.has_value());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(doc->value("Test", "desk_" + QString::number(i)), QString::number(i)) << i;
        EXPECT_EQ(doc->value("Test", "sync_" + QString::number(i)), QString::number(i)) << i;
    }
    EXPECT_TRUE(QFile::exists(dir.path() + "/regparams.bak"));
}
