/*
 * Checks the MNN lookup batch and the exchange form's invoice import against copies of a template
 * database. The Mnn fixture seeds five trade names and gives the batch a callback that records
 * each asked name and answers from a hash. A test can then read which names were asked, in what
 * order, and what got stored. Further tests drive the exchange form with its timer stopped and
 * read its log list. Others open the sync data module against a database whose schema version is
 * set back, or whose file does not exist.
 */
#include "tests/sync/SyncFixture.h"

#include "sync/ExchangeCycle.h"
#include "sync/MnnBatch.h"
#include "sync/SyncDataModule.h"
#include "sync/UMainFormObmen.h"
#include "data/settings/SettingsDocument.h"
#include "data/settings/SettingsStore.h"
#include "platform/ui/RecordingMessageService.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Mnn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears whatever the template holds, then adds five names N1..N5 with SERVER_ID 1..5 and
        // no MNN.
        QStringList statements{QStringLiteral("delete from TBL_TRADE_NAME")};
        for (int id = 1; id <= 5; ++id)
            statements << QStringLiteral("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (%1, 'N%1')").arg(id);
        db.execute(statements);
    }
    // Returns only the names asked during this call; the position the batch resumes from stays in
    // the batch between calls.
    QStringList run(int limit, const std::function<bool()> &stop = {})
    {
        asked.clear();
        batch.LoadMNN(limit, {}, stop);
        return asked;
    }
    QString mnnOf(int serverId) { return db.scalar(QStringLiteral("select MNN_NAME from TBL_TRADE_NAME where SERVER_ID = %1").arg(serverId)).toString(); }

    // db, asked and answers are declared before batch, so they exist when batch is built from
    // db.attachment() and its callback.
    dbtest::TestDatabase db = schematest::templateCopy();
    QStringList asked;
    QHash<QString, QString> answers;
    MnnBatch batch{db.attachment(), [this](const QString &name) {
                       asked << name;
                       // A name missing from answers gets an empty string, which leaves its MNN
                       // unset.
                       return answers.value(name);
                   }};
};

TEST_F(Mnn, EveryNameIsAskedInTurnAcrossRuns)
{
    // A limit of 1 asks two names. The next call resumes after the last name asked and wraps from
    // N5 back to N1.
    EXPECT_EQ(run(1), (QStringList{"N1", "N2"}));
    EXPECT_EQ(run(1), (QStringList{"N3", "N4"}));
    EXPECT_EQ(run(1), (QStringList{"N5", "N1"}));
    answers["N2"] = QStringLiteral("Ибупрофен");
    EXPECT_EQ(run(1), (QStringList{"N2", "N3"}));
    EXPECT_EQ(mnnOf(2), QStringLiteral("Ибупрофен"));
    // Limit 10 exceeds the four names still without an MNN, yet each is asked only once. N2, now
    // answered, is skipped, and one pass ends the run.
    EXPECT_EQ(run(10), (QStringList{"N4", "N5", "N1", "N3"})); // each name without an MNN once
}

TEST_F(Mnn, OnlyAnswersUnder150CharactersAreStored)
{
    answers["N1"] = QString(149, QChar(u'а'));
    answers["N2"] = QString(150, QChar(u'б'));
    // Limit 1000 reaches both names: 149 characters are stored as given, while 150 leave the field
    // empty.
    run(1000);
    EXPECT_EQ(mnnOf(1), QString(149, QChar(u'а')));
    EXPECT_EQ(mnnOf(2), QString());
}

TEST_F(Mnn, TheStopSignalEndsTheLoopAtTheNextName)
{
    int asks = 0;
    // The stop callback returns false on its first two calls and true on the third, so N1 and N2
    // are asked before the loop ends.
    EXPECT_EQ(run(1000, [&] { return ++asks > 2; }), (QStringList{"N1", "N2"}));
    // The stopped run still advanced the position, so the next run starts at N3.
    EXPECT_EQ(run(1), (QStringList{"N3", "N4"}));
}

TEST(SyncImport, FailingFilesAreLoggedAndKeptTheGoodOneImported)
{
    ui::ScopedMessageFake messages;
    dbtest::TestDatabase db = schematest::templateCopy();
    QTemporaryDir programDir, folder;
    const QString fixtures = qEnvironmentVariable("KVIRON_SOURCE_DIR") + QStringLiteral("/tests/fixtures/invoices/");
    // Three invoices are copied: one expected to import and two expected to fail.
    for (const char *name : {"nakl_good.xml", "nakl_truncated.xml", "nakl_long_field.xml"})
        ASSERT_TRUE(QFile::copy(fixtures + QLatin1String(name), folder.filePath(QLatin1String(name))));
    TfrmMainObmen::Options options;
    options.programDir = programDir.path();
    options.computerName = QStringLiteral("ТЕСТ");
    options.cmdLineParams = {QStringLiteral("DBName=") + db.path()};
    TfrmMainObmen form(options);
    // Stopping the cycle timer keeps a scheduled exchange from running during the test.
    form.cycle().timer().stop();
    form.edtPointCode->setText(QStringLiteral("101"));
    form.edtDirImport->setText(folder.path());
    form.btnImportExecuteClick();
    QStringList log;
    for (int i = 0; i < form.lbLog->count(); ++i)
        log << form.lbLog->item(i)->text().section(QStringLiteral(": "), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Загружено 1 накладных"))) << log.join('\n').toStdString();
    EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [](const QString &line) {
        return line.startsWith(QStringLiteral("Ошибка импорта nakl_long_field.xml: "));
    })) << log.join('\n').toStdString();
    // Only the failing files stay in the folder, so the imported one was removed from it;
    // entryList sorts by name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"nakl_long_field.xml", "nakl_truncated.xml"}));
    EXPECT_TRUE(form.importIdle());
    // Import failures go to the log only; no message box is shown.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_GT(db.scalar(QStringLiteral("select count(*) from TBL_PRIHOD_DOC where ID = 5001")).toInt(), 0);
}

}

namespace {

TEST(SyncDataModuleOpen, NeedsSchemaVersion43AndNeverUpgrades)
{
    dbtest::TestDatabase old = schematest::templateCopy();
    // Sets the schema version generator to 42, one below what the module needs.
    old.execute(QStringLiteral("alter sequence BASE_VERSION restart with 42"));
    const QString before = old.scalar(QStringLiteral("select gen_id(BASE_VERSION, 0) from RDB$DATABASE")).toString();
    // Disconnected so the module opens the file on its own attachment.
    old.attachment().disconnect();
    QTemporaryDir programDir;
    TSyncDataModule module(programDir.path(), QStringLiteral("ТЕСТ"), {QStringLiteral("DBName=") + old.path()});
    const QString problem = module.tryOpen();
    EXPECT_TRUE(problem.contains(QStringLiteral("нужна версия 43"))) << problem.toStdString();
    EXPECT_FALSE(module.data().isConnected());

    // A fresh attachment reads the generator again; it still holds its old value, so tryOpen did
    // not upgrade.
    dbtest::TestDatabase reopened(QStringLiteral("again.fdb"), old.path());
    EXPECT_EQ(reopened.scalar(QStringLiteral("select gen_id(BASE_VERSION, 0) from RDB$DATABASE")).toString(), before);

    dbtest::TestDatabase current = schematest::templateCopy();
    TSyncDataModule good(programDir.path(), QStringLiteral("ТЕСТ"), {QStringLiteral("DBName=") + current.path()});
    // An empty string from tryOpen means no problem and a live connection.
    EXPECT_EQ(good.tryOpen(), QString());
    EXPECT_TRUE(good.data().isConnected());
}

}

namespace {

TEST(SyncSettingsWithoutDatabase, ClosingTheDialogDoesNotWriteDefaultsOverStoredValues)
{
    ui::ScopedMessageFake messages;
    QTemporaryDir programDir;
    const QString own = QStringLiteral("Обмен_ТЕСТ");
    {
        SettingsStoreOptions options;
        options.programDir = programDir.path();
        options.rootName = QString::fromUtf8(kSyncSettingsRoot);
        options.computerName = QStringLiteral("ТЕСТ");
        SettingsStore store(options);
        ASSERT_TRUE(store.SetParam(own, QStringLiteral("Обмен_каждые_мин"), QStringLiteral("7")));
    }
    TfrmMainObmen::Options options;
    options.programDir = programDir.path();
    options.computerName = QStringLiteral("ТЕСТ");
    // DBName names a file that does not exist, so the form starts without a database.
    options.cmdLineParams = {QStringLiteral("DBName=") + programDir.filePath(QStringLiteral("missing.fdb"))};
    TfrmMainObmen form(options);
    form.cycle().timer().stop();
    ASSERT_GT(form.lbLog->count(), 0);
    EXPECT_TRUE(form.lbLog->item(0)->text().contains(QStringLiteral(": Ошибка: ")));
    // Opens and closes the settings dialog; the stored 7 must survive instead of being overwritten
    // by a default.
    form.N2Click();
    form.hide();
    EXPECT_EQ(form.dataModule().store().GetParam(own, QStringLiteral("Обмен_каждые_мин"), {}), QStringLiteral("7"));
    EXPECT_TRUE(QFile::exists(programDir.filePath(QStringLiteral("regparams.xml"))));
    EXPECT_FALSE(QFile::exists(programDir.filePath(QStringLiteral("missing.fdb")))); // never created
}

}
