/*
 * Checks how a refused forced-writes switch and a database that cannot be opened are reported. The
 * desk data module shows one message box. The exchange form instead writes the reason to its log
 * at start and at each new connection or cycle, and shows a box only once its dialog is shown.
 * Boxes are captured by ScopedMessageFake and log lines are read from the form's list. The
 * exchange timer is stopped, so only the calls made here open connections.
 */
#include "sync/ExchangeCycle.h"
#include "sync/SyncDataModule.h"
#include "sync/UMainFormObmen.h"
#include "data/db/UData.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "tests/sync/SyncFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The user the connections below log in as; the fixture grants it every right on the database.
const QString kClerk = QStringLiteral("KASSIR");

using dbtest::forcedWritesOf;

class ForcedWritesRefused : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // forcedWritesOf reads the setting from the database file; it must start off for the
        // warning to be expected.
        synctest::grantEverythingTo(db, kClerk);
        ASSERT_FALSE(forcedWritesOf(db.path()));
    }
    ui::ScopedMessageFake messages;
    dbtest::TestDatabase db = schematest::templateCopy();
    QTemporaryDir programDir;
};

// Hands the data module fixed connection parameters instead of reading them from settings.
class FixedSettings final : public IConnectionSettings
{
public:
    ConnectionParams params;
    ConnectionParams connectionParams() override { return params; }
};

// The desk program has a user at the screen: one box, and the connection works.
TEST_F(ForcedWritesRefused, TheDeskShowsOneBox)
{
    FixedSettings settings;
    settings.params = defaultConnectionParams(programDir.path());
    settings.params.dbName = db.path();
    settings.params.user = kClerk;
    TmdData data(settings);
    data.openDB();
    // Exactly one box is shown, and its text begins with the forced-write warning.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().text.startsWith(QStringLiteral("Не удалось включить принудительную запись")));
    // Reading a version of 43 or more shows the connection stays usable after the warning.
    EXPECT_GE(data.readDBVersion(), 43);
}

// The exchange program logs it at start and at every new connection, opens no
// box, and its cycle goes on over the connection.
TEST_F(ForcedWritesRefused, TheExchangeLogsItWithoutABox)
{
    TfrmMainObmen::Options options;
    options.programDir = programDir.path();
    options.computerName = QStringLiteral("ТЕСТ");
    options.cmdLineParams = {QStringLiteral("DBName=") + db.path(), QStringLiteral("DBUser=") + kClerk};
    TfrmMainObmen form(options);
    form.cycle().timer().stop();
    // Counts log lines that carry the forced-write error; each new connection is expected to add
    // one.
    const auto warnings = [&form] {
        int count = 0;
        for (int i = 0; i < form.lbLog->count(); ++i)
            count += form.lbLog->item(i)->text().contains(QStringLiteral(": Ошибка: Не удалось включить принудительную запись"));
        return count;
    };
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    // 15 is the default exchange period, and finding it in the store shows the settings went
    // through at start.
    EXPECT_EQ(form.dataModule().store().GetParam(QStringLiteral("Обмен_ТЕСТ"), QStringLiteral("Обмен_каждые_мин"), {}),
              QStringLiteral("15")); // the settings were loaded and saved over the connection

    // The dialog open: still no box for it.
    form.show();
    form.dataModule().data().closeDB();
    // closeDB followed by ensureOpen forces a new connection, which logs the warning a second
    // time.
    form.dataModule().ensureOpen();
    EXPECT_EQ(warnings(), 2);
    form.hide();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    // Forced writes are still off afterwards, so neither connection managed to switch them on.
    EXPECT_FALSE(forcedWritesOf(db.path()));
}

// A database the exchange program cannot open: its log at start and at every cycle,
// and the box once its dialog opens (the tray's balloon has the same text), give the
// reason in Russian with the file named.
TEST(SyncOpenRefused, TheReasonIsToldInRussianWithTheFile)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("missing.fdb"));
    const QString garbage = folder.filePath(QStringLiteral("text.fdb"));
    const QString directory = folder.filePath(QStringLiteral("folder.fdb"));
    {
        QFile text(garbage);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        // 64 KiB of 'x': a file that exists but holds no database.
        text.write(QByteArray(65536, 'x'));
    }
    // A folder whose name ends in .fdb, to reach the directory case.
    ASSERT_TRUE(QDir().mkpath(directory));
    const struct
    {
        QString path, reason;
    } cases[] = {
        {missing, QStringLiteral("файл «%1» не найден").arg(missing)},
        {garbage, QStringLiteral("файл «%1» не является базой данных Firebird или поврежден").arg(garbage)},
        {directory, QStringLiteral("«%1» — папка, а не файл базы данных").arg(directory)},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh fake and program folder, so boxes and stored settings from one
        // case do not carry over.
        ui::ScopedMessageFake messages;
        QTemporaryDir programDir;
        TfrmMainObmen::Options options;
        options.programDir = programDir.path();
        options.computerName = QStringLiteral("ТЕСТ");
        options.cmdLineParams = {QStringLiteral("DBName=") + c.path};
        TfrmMainObmen form(options);
        form.cycle().timer().stop();
        const QString told = QStringLiteral("Не удалось открыть базу данных ") + c.path + QStringLiteral(": ") + c.reason;
        const auto refusals = [&form, &told] {
            int count = 0;
            for (int i = 0; i < form.lbLog->count(); ++i)
                count += form.lbLog->item(i)->text().section(QStringLiteral(": "), 1) == QStringLiteral("Ошибка: ") + told;
            return count;
        };
        const auto log = [&form] {
            QStringList lines;
            for (int i = 0; i < form.lbLog->count(); ++i)
                lines << form.lbLog->item(i)->text();
            return lines.join(QLatin1Char('\n')).toStdString();
        };
        EXPECT_EQ(refusals(), 1) << log();
        // Runs one exchange cycle by hand, which tries to open the database again and logs the
        // reason once more.
        form.N1Click();
        EXPECT_EQ(refusals(), 2) << log();
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
        form.show();
        // processEvents lets the handling queued by show run before the boxes are checked.
        QCoreApplication::processEvents();
        ASSERT_FALSE(messages.shown.isEmpty()) << log();
        // The box carries the same text as the log line, without the error prefix.
        EXPECT_EQ(messages.shown.first().text, told) << messages.shown.first().text.toStdString();
        form.hide();
    }
}

}
