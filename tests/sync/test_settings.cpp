/*
 * Checks loading and saving of exchange settings through the settings store. It covers defaults
 * when nothing is stored, values read back after a save, fallbacks for unreadable values, and a
 * start-date parse that ignores the locale. It also checks that no keys are lost when another
 * process writes the same settings at the same time. A last check covers the computer id built by
 * reversing the digits of a disk number.
 */
#include "sync/ComputerId.h"
#include "sync/ExchangeSettings.h"
#include "data/settings/SettingsDocument.h"
#include "data/settings/SettingsStore.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kComputer = QStringLiteral("ТЕСТ");

// Each store here opens the settings under the sync root for kComputer in the given folder; a
// second call on the same folder rereads what the first saved.
SettingsStore syncStore(const QString &dir)
{
    SettingsStoreOptions options;
    options.programDir = dir;
    options.rootName = QString::fromUtf8(kSyncSettingsRoot);
    options.computerName = kComputer;
    return SettingsStore(options);
}

TEST(ExchangeSettingsStore, DefaultsThenWhatWasSaved)
{
    QTemporaryDir dir;
    SettingsStore store = syncStore(dir.path());
    ExchangeSettings s = loadExchangeSettings(store, kComputer);
    EXPECT_EQ(s.timeoutPeriod, 15);
    EXPECT_EQ(s.countSalesDay, 3);
    EXPECT_EQ(s.startDataWork, QDate(2001, 1, 1));
    EXPECT_TRUE(s.updateMNN && s.uploadOstatki && s.uploadSales && s.backupWithZOtch);
    EXPECT_EQ(s.proxy.port, QStringLiteral("3128"));
    s.pointCode = QStringLiteral("77");
    s.startDataWork = QDate(2026, 2, 3);
    s.timeoutPeriod = 5;
    s.countSalesDay = 90;
    s.uploadSales = false;
    s.proxy.host = QStringLiteral("proxy.local"); // loaded only, never saved
    ASSERT_TRUE(saveExchangeSettings(store, kComputer, s));
    SettingsStore again = syncStore(dir.path());
    const ExchangeSettings read = loadExchangeSettings(again, kComputer);
    EXPECT_EQ(read.pointCode, QStringLiteral("77"));
    EXPECT_EQ(read.startDataWork, QDate(2026, 2, 3));
    EXPECT_EQ(read.timeoutPeriod, 5);
    EXPECT_EQ(read.countSalesDay, 90);
    EXPECT_FALSE(read.uploadSales);
    EXPECT_EQ(read.proxy.host, QString());
    // The start date is stored as day.month.year text.
    EXPECT_EQ(again.GetParam(QStringLiteral("Params"), QStringLiteral("Start_Data_Work"), {}), QStringLiteral("03.02.2026"));
    // The key KvironDesk writes with a blank is the same stored key.
    EXPECT_EQ(again.GetParam(QStringLiteral("Params"), QStringLiteral("Код торгового зала"), {}), QStringLiteral("77"));
}

TEST(ExchangeSettingsStore, UnreadableValuesFallBack)
{
    QTemporaryDir dir;
    SettingsStore store = syncStore(dir.path());
    const QString own = QStringLiteral("Обмен_") + kComputer;
    // Not a number, so the period falls back to its default of 15.
    store.SetParam(own, QStringLiteral("Обмен_каждые_мин"), QStringLiteral("часто"));
    // 500 is not kept; it becomes 90, not the default of 3.
    store.SetParam(own, QStringLiteral("Период_выгружаемых_продаж"), QStringLiteral("500"));
    // A year-first date is unreadable, so the default of 1 Jan 2001 is used.
    store.SetParam(QStringLiteral("Params"), QStringLiteral("Start_Data_Work"), QStringLiteral("2026-02-03"));
    const ExchangeSettings s = loadExchangeSettings(store, kComputer);
    EXPECT_EQ(s.timeoutPeriod, 15);
    EXPECT_EQ(s.countSalesDay, 90);
    EXPECT_EQ(s.startDataWork, QDate(2001, 1, 1));
}

TEST(ExchangeSettingsStore, StartDateIsReadTheSameInEveryLocale)
{
    // The locale is saved and restored after the loop because setDefault changes it for the whole
    // process.
    const QLocale saved;
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German), QLocale(QLocale::Russian)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(parseStartDataWork(QStringLiteral("03.02.2026")), QDate(2026, 2, 3)) << locale.name().toStdString();
        EXPECT_EQ(parseStartDataWork(QStringLiteral("31.12.2025")), QDate(2025, 12, 31));
    }
    QLocale::setDefault(saved);
}

TEST(ExchangeSettingsStore, TwoProgramsWritingAtOnceLoseNoKey)
{
    QTemporaryDir dir;
    const int count = 150;
    QProcess desk;
    // A helper program writes count keys to the settings in the same folder while this process
    // saves below.
    desk.start(QStringLiteral(KV_SETTINGS_WRITER), {dir.path(), QString::number(count)});
    ASSERT_TRUE(desk.waitForStarted());
    SettingsStore store = syncStore(dir.path());
    ExchangeSettings s;
    // 15 rounds, each saving the whole settings plus one extra Sync_ key.
    for (int i = 0; i < count / 10; ++i) {
        s.pointCode = QString::number(i);
        ASSERT_TRUE(saveExchangeSettings(store, kComputer, s));
        ASSERT_TRUE(store.SetParam(QStringLiteral("Обмен_") + kComputer, QStringLiteral("Sync_%1").arg(i), QString::number(i)));
    }
    ASSERT_TRUE(desk.waitForFinished(120000));
    EXPECT_EQ(desk.exitCode(), 0) << desk.readAllStandardError().toStdString();
    // A new store rereads the settings, so only what both writers left on disk is seen.
    SettingsStore reread = syncStore(dir.path());
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(reread.GetParam(QStringLiteral("Obmen_ТЕСТ"), QStringLiteral("Desk_%1").arg(i), {}), QString::number(i));
    for (int i = 0; i < count / 10; ++i)
        EXPECT_EQ(reread.GetParam(QStringLiteral("Обмен_") + kComputer, QStringLiteral("Sync_%1").arg(i), {}), QString::number(i));
    // The last round wrote i = 14, so the point code read back is "14".
    EXPECT_EQ(loadExchangeSettings(reread, kComputer).pointCode, QString::number(count / 10 - 1));
}

TEST(ComputerIdOfDisk, ReversedDigits)
{
    EXPECT_EQ(computerIdFrom(12345), 54321);
    // Reversing 1200 gives 0021; the leading zeros drop, leaving 21.
    EXPECT_EQ(computerIdFrom(1200), 21);
    // With no disk number the id is -1.
    EXPECT_EQ(computerIdFrom(std::nullopt), -1);
    EXPECT_EQ(computerIdFrom(9999999999LL), -1); // reversed, no int
}

}
