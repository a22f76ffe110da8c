#include "tests/workplace/main/DeskStart.h"
#include "tests/workplace/support/TestFiles.h"

#include "data/db/UData.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/sys/CodePage.h"
#include "workplace/app/DeskApplication.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/ConfigSettings.h"
#include "workplace/model/DeskModel.h"

#include <QDir>
#include <QFile>

namespace {

using desk::DeskApplication;
using Login = DeskApplication::Login;

// The application started and logged into without any window: what it told, in order.
class DeskApplicationTest : public DeskStart
{
protected:
    DeskApplication &startAlone()
    {
        DeskApplication &app = startApplication();
        for (const auto &[signal, name] :
             {std::pair{&DeskApplication::connectionSettingsFound, "connectionSettingsFound"},
              std::pair{&DeskApplication::settingsReloading, "settingsReloading"}, std::pair{&DeskApplication::loginSettingsLoaded, "loginSettingsLoaded"},
              std::pair{&DeskApplication::userLoggedIn, "userLoggedIn"}})
            QObject::connect(&app, signal, &app, [this, name = name] { told << QString::fromLatin1(name); });
        return app;
    }

    // The settings file names another database file than the template's copy, which
    // moves into store/ (lost settings: an unfinished file; gone: a file not there).
    QString moveDatabase(const QByteArray &settingsFile)
    {
        EXPECT_TRUE(QDir(folder.path()).mkpath("store"));
        const QString moved = folder.filePath("store/Apteka.fdb");
        EXPECT_TRUE(QFile::rename(dbPath, moved));
        dbPath = moved;
        testfiles::put(folder.filePath("regparams.xml"), settingsFile);
        return moved;
    }

    QString allMessages() const { return messages.texts().join("\n"); }

    // Whether the application's own connection has marked where the stock screen's
    // changes of the shared snapshot start (the login's last step).
    static bool snapshotMarked(DeskApplication &app)
    {
        fb::Transaction tr(app.data()->DB);
        fb::Statement mark(app.data()->DB, tr, "select rdb$get_context('USER_SESSION', 'KV_STOCK_SEEN') from RDB$DATABASE");
        const bool marked = !mark.executeScalar().isNull();
        mark.close();
        tr.commit();
        return marked;
    }

    QStringList told;
};

struct LoginCase
{
    const char *name;
    const char *password;
    Login result;
    const char *user;    // the model's user afterwards
    QStringList told;    // the signals, in order
    bool snapshotMarked; // the stock screen's changes marked by the login
};

void PrintTo(const LoginCase &c, std::ostream *os) { *os << c.name; }

class ApplicationLogin : public DeskApplicationTest, public ::testing::WithParamInterface<LoginCase>
{};

// The start opens the database and loads the settings; the login checks the password,
// sets the user, reloads the settings, turns the import and marks the stock snapshot.
TEST_P(ApplicationLogin, RunsWithoutAWindow)
{
    const LoginCase &c = GetParam();
    seedStockLine();
    DeskApplication &app = startAlone();
    ASSERT_TRUE(app.started()) << allMessages().toStdString();
    EXPECT_FALSE(app.connectionSettingsNeeded());
    ASSERT_NE(app.model(), nullptr);
    EXPECT_TRUE(app.model()->loaded());
    EXPECT_EQ(app.model()->computerName(), QStringLiteral("KASSA1"));
    EXPECT_TRUE(app.data()->isConnected());

    Login result = Login::NoConnection;
    EXPECT_NO_THROW(result = app.logIn(QString::fromLatin1(c.password)));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(app.model()->currentUser().name, QString::fromUtf8(c.user));
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(snapshotMarked(app), c.snapshotMarked);
    EXPECT_EQ(app.model()->importTimer().isActive(), c.result == Login::LoggedIn);
    EXPECT_TRUE(messages.shown.isEmpty()) << allMessages().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, ApplicationLogin,
    ::testing::Values(LoginCase{"Right", "1", Login::LoggedIn, "Администратор", {"settingsReloading", "loginSettingsLoaded", "userLoggedIn"}, true},
                      LoginCase{"Wrong", "4711", Login::Refused, "", {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Lost connection settings: the start ends asking for them; a login before they are
// saved connects nowhere, after that it runs the data module's start again and logs in.
TEST_F(DeskApplicationTest, LostSettingsAreAskedForAndTheLoginConnectsOnceSaved)
{
    const QString moved = moveDatabase("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n<Davuvezaduz><DBParams_KASSA1><DBName>");
    DeskApplication &app = startAlone();
    ASSERT_TRUE(app.started()) << allMessages().toStdString();
    EXPECT_TRUE(app.connectionSettingsNeeded());
    EXPECT_TRUE(app.connectionSettingsMissing());
    EXPECT_FALSE(app.data()->isConnected());
    EXPECT_FALSE(app.model()->loaded());
    // The message about the lost settings is the main window's to show.
    EXPECT_EQ(messages.texts().count(TmdData::ConnectionSettingsMissingText), 0);

    Login result = Login::LoggedIn;
    EXPECT_NO_THROW(result = app.logIn("1"));
    EXPECT_EQ(result, Login::NoConnection);
    EXPECT_TRUE(app.connectionSettingsNeeded());
    EXPECT_TRUE(told.isEmpty());

    const auto &settings = configsettings::all();
    const auto dbName = std::find_if(settings.begin(), settings.end(), [](const configsettings::Setting &s) { return s.key == QLatin1String("DBName"); });
    ASSERT_NE(dbName, settings.end());
    app.model()->edit(*dbName, moved);
    ASSERT_TRUE(app.model()->saveConnection());
    messages.shown.clear();
    EXPECT_NO_THROW(result = app.logIn("1"));
    EXPECT_EQ(result, Login::LoggedIn);
    EXPECT_FALSE(app.connectionSettingsNeeded());
    EXPECT_TRUE(app.data()->isConnected());
    EXPECT_EQ(app.model()->currentUser().name, QStringLiteral("Администратор"));
    EXPECT_EQ(told, (QStringList{"connectionSettingsFound", "settingsReloading", "loginSettingsLoaded", "userLoggedIn"}));
    EXPECT_TRUE(messages.shown.isEmpty()) << allMessages().toStdString();
}

// A database that has gone: the data module says so once, no empty one is made, and
// the login stays without a connection.
TEST_F(DeskApplicationTest, GoneDatabaseIsAskedForAndTheLoginConnectsNowhere)
{
    const QString gone = folder.filePath("Gone.fdb");
    moveDatabase("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n<Davuvezaduz><DBParams_KASSA1><DBName>" + sys::toWindows1251(gone)
                 + "</DBName></DBParams_KASSA1></Davuvezaduz>\r\n");
    DeskApplication &app = startAlone();
    ASSERT_TRUE(app.started());
    EXPECT_TRUE(app.connectionSettingsNeeded());
    EXPECT_FALSE(app.connectionSettingsMissing());
    EXPECT_EQ(messages.texts().count(TmdData::databaseMissingText(gone)), 1) << allMessages().toStdString();
    Login result = Login::LoggedIn;
    EXPECT_NO_THROW(result = app.logIn("1"));
    EXPECT_EQ(result, Login::NoConnection);
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_EQ(app.model()->currentUser().id, 0);
}

// The exchange timer's run counts the held receipts for whoever shows them.
TEST_F(DeskApplicationTest, ExchangeTimerTellsTheHeldReceiptCount)
{
    DeskApplication &app = startAlone();
    ASSERT_EQ(app.logIn("1"), Login::LoggedIn);
    QList<int> counts;
    QObject::connect(&app, &DeskApplication::heldCountChanged, &app, [&counts](int count) { counts << count; });
    app.runExchangeTimer();
    execute("insert into TBL_CHECK (ID, STATE_CHECK) values (9101, 2)");
    app.data()->Tr.commitRetaining();
    app.runExchangeTimer();
    EXPECT_EQ(counts, (QList<int>{0, 1}));
    EXPECT_TRUE(messages.shown.isEmpty()) << allMessages().toStdString();
}

}
