#include "sync/ExchangeCycle.h"
#include "sync/SyncDataModule.h"
#include "sync/UMainFormObmen.h"
#include "data/db/UData.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "SyncFixture.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kClerk = QStringLiteral("KASSIR");

using dbtest::forcedWritesOf;

class ForcedWritesRefused : public ::testing::Test
{
protected:
    void SetUp() override
    {
        synctest::grantEverythingTo(db, kClerk);
        ASSERT_FALSE(forcedWritesOf(db.path()));
    }
    ui::ScopedMessageFake messages;
    dbtest::TestDatabase db = schematest::templateCopy();
    QTemporaryDir programDir;
};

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
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().text.startsWith(QStringLiteral("Не удалось включить принудительную запись")));
    EXPECT_GE(data.readDBVersion(), 43);
}

// The exchange program logs it at start and at every new connection, opens no
// box, and its cycle goes on over the connection.
TEST_F(ForcedWritesRefused, TheExchangeLogsItWithoutABox)
{
    TfrmConfig::Options options;
    options.programDir = programDir.path();
    options.computerName = QStringLiteral("ТЕСТ");
    options.cmdLineParams = {QStringLiteral("DBName=") + db.path(), QStringLiteral("DBUser=") + kClerk};
    TfrmConfig form(options);
    form.cycle().timer().stop();
    const auto warnings = [&form] {
        int count = 0;
        for (int i = 0; i < form.lbLog->count(); ++i)
            count += form.lbLog->item(i)->text().contains(QStringLiteral(": Ошибка: Не удалось включить принудительную запись"));
        return count;
    };
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form.dataModule().store().GetParam(QStringLiteral("Обмен_ТЕСТ"), QStringLiteral("Обмен_каждые_мин"), {}),
              QStringLiteral("15"));   // the settings were loaded and saved over the connection

    // The dialog open: still no box for it.
    form.show();
    form.dataModule().data().closeDB();
    form.dataModule().ensureOpen();
    EXPECT_EQ(warnings(), 2);
    form.hide();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(forcedWritesOf(db.path()));
}

}
