#include "tests/workplace/main/DeskStart.h"
#include "tests/support/dbtest/LoopbackServer.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "tests/workplace/support/TestFiles.h"

#include "data/db/DbScripts.h"
#include "data/db/UData.h"
#include "platform/sys/CodePage.h"
#include "workplace/config/FileNameEdit.h"
#include "workplace/config/UFormConfig.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

QByteArray settingsNaming(const QString &dbName)
{
    return "<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n<Davuvezaduz><DBParams_KASSA1><DBName>" + sys::toWindows1251(dbName)
           + "</DBName></DBParams_KASSA1></Davuvezaduz>\r\n";
}

class ConnectionStart : public DeskStart
{
protected:
    void restart()
    {
        window.reset();
        messages.shown.clear();
        start();
    }
    void openSettingsTab()
    {
        QTabBar *bar = window->sPageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(tabs::Tab::Config)).center());
        ASSERT_EQ(activeTab(), QStringLiteral("Настройки"));
        frmConfig->sPageControl1->setCurrentWidget(frmConfig->tsDB);
    }
    static void retype(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void save() { QTest::mouseClick(frmConfig->btnSave, Qt::LeftButton); }
    int count(const QString &text) const { return int(messages.texts().count(text)); }
    QString allMessages() const { return messages.texts().join("\n"); }
    // The start ended with the connection fields on offer and no database.
    void expectConnectionFieldsOffered(const QString &dbName)
    {
        EXPECT_FALSE(mdData->isConnected());
        EXPECT_EQ(visibleTabs(), (QStringList{"Выход", "Настройки"}));
        EXPECT_EQ(activeTab(), QStringLiteral("Настройки"));
        EXPECT_TRUE(frmConfig->connectionSettingsOffered());
        EXPECT_EQ(frmConfig->sPageControl1->currentWidget(), frmConfig->tsDB);
        EXPECT_EQ(frmConfig->edtDBFileName->text(), dbName);
        EXPECT_FALSE(frmConfig->edtDBFileName->lineEdit()->isReadOnly());
    }
};

struct GoneCase
{
    const char *name;
    const char *dbName; // under the program folder
};
void PrintTo(const GoneCase &c, std::ostream *os) { *os << c.name; }

class DatabaseGone : public ConnectionStart, public ::testing::WithParamInterface<GoneCase>
{};

// The settings name this computer's database, which has gone: no empty database is
// made in its place; the message names the file and the fields keep it, for the
// user to mount the share or name where the file went.
TEST_P(DatabaseGone, IsAskedForAndNotReplaced)
{
    const QString gone = folder.filePath(QString::fromUtf8(GetParam().dbName));
    ASSERT_TRUE(QDir(folder.path()).mkpath("store"));
    const QString moved = folder.filePath("store/Apteka.fdb");
    ASSERT_TRUE(QFile::rename(dbPath, moved));
    dbPath = moved;
    testfiles::put(folder.filePath("regparams.xml"), settingsNaming(gone));

    start();
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(count(TmdData::databaseMissingText(gone)), 1) << allMessages().toStdString();
    EXPECT_EQ(messages.shown.size(), 1) << allMessages().toStdString();
    expectConnectionFieldsOffered(gone);

    // A login while it is still gone makes nothing and says so again.
    messages.shown.clear();
    login("1");
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(count(TmdData::databaseMissingText(gone)), 1) << allMessages().toStdString();
    expectConnectionFieldsOffered(gone);

    // Named where it went, it opens at the login.
    messages.shown.clear();
    retype(frmConfig->edtDBFileName->lineEdit(), moved);
    save();
    EXPECT_EQ(activeTab(), QStringLiteral("Выход"));
    login("1");
    ASSERT_TRUE(mdData->isConnected());
    EXPECT_EQ(window->model()->currentUser().name, QStringLiteral("Администратор"));
    EXPECT_FALSE(frmConfig->connectionSettingsOffered());
    EXPECT_TRUE(messages.shown.isEmpty()) << allMessages().toStdString();
    EXPECT_FALSE(QFileInfo::exists(gone));

    restart();
    EXPECT_TRUE(mdData->isConnected());
    EXPECT_TRUE(messages.shown.isEmpty()) << allMessages().toStdString();
    EXPECT_EQ(frmConfig->edtDBFileName->text(), moved);
}

INSTANTIATE_TEST_SUITE_P(Places, DatabaseGone,
                         ::testing::Values(GoneCase{"FileMoved", "store/Apteka.fdb.old"}, GoneCase{"ShareNotMounted", "share/apteka/Apteka.fdb"},
                                           GoneCase{"DefaultFileGone", "Zizudivezur.fdb"}),
                         [](const auto &info) { return std::string(info.param.name); });

// "Сохранить" with changed connection fields says that they take effect at the next
// start, which makes the database a new name asks for; one that goes later is not
// made again.
TEST_F(ConnectionStart, SavedConnectionIsToldAndTakesEffectAtTheNextStart)
{
    start();
    login("1");
    openSettingsTab();
    frmConfig->edtNameOrg->setText(QStringLiteral("Аптека Заря"));
    save();
    EXPECT_TRUE(messages.shown.isEmpty()) << allMessages().toStdString();

    retype(frmConfig->edtUserName, QStringLiteral("SYSDBA"));
    save();
    EXPECT_TRUE(messages.shown.isEmpty()) << "nothing of the connection changed: " << allMessages().toStdString();

    ASSERT_TRUE(QDir(folder.path()).mkpath("new"));
    const QString fresh = folder.filePath("new/Apteka.fdb");
    retype(frmConfig->edtDBFileName->lineEdit(), fresh);
    save();
    EXPECT_EQ(messages.texts(), QStringList{TfrmConfig::connectionSavedText(fresh, true)});
    EXPECT_TRUE(TfrmConfig::connectionSavedText(fresh, true).contains("перезапуск"));
    EXPECT_EQ(messages.shown.first().icon, ui::Icon::Information);
    // Saving again changes nothing and says nothing.
    messages.shown.clear();
    save();
    EXPECT_TRUE(messages.shown.isEmpty()) << allMessages().toStdString();

    restart();
    ASSERT_TRUE(mdData->isConnected());
    EXPECT_EQ(mdData->DB.options().database, fresh);
    EXPECT_EQ(mdData->SQLGetDBVersionTag, dbscripts::kCurrentVersion);
    EXPECT_TRUE(messages.shown.isEmpty()) << allMessages().toStdString();

    // A changed password alone is told without the new database.
    login("1");
    openSettingsTab();
    retype(frmConfig->edtUserPassword, QStringLiteral("zolvquent2"));
    save();
    EXPECT_EQ(messages.texts(), QStringList{TfrmConfig::connectionSavedText(fresh, false)});
    retype(frmConfig->edtUserPassword, QStringLiteral("zolvquent"));
    save();

    // Made once: gone later, it is not made again.
    window.reset();
    ASSERT_TRUE(QFile::remove(fresh));
    restart();
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(count(TmdData::databaseMissingText(fresh)), 1) << allMessages().toStdString();
    expectConnectionFieldsOffered(fresh);
}

struct RefusalCase
{
    const char *name;
    const char *folder;  // under the server's folder: "" for the folder itself
    const char *charset; // "" keeps WIN1251
    bool wrongPassword;
    const char *reason; // in the message
};
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class ServerRefusal : public ConnectionStart, public ::testing::WithParamInterface<RefusalCase>
{};

// A till switched to a server that refuses to make the database: one message names it
// and why, nothing is left on the server, and the connection fields are shown; mended
// there, the login makes the database.
TEST_P(ServerRefusal, IsToldAndLeavesNoFile)
{
    const auto server = dbtest::LoopbackServer::probe();
    DBTEST_REQUIRE_SERVER(server);
    const RefusalCase &c = GetParam();
    QString prefix;
    {
        // How this server names a file: its prefix before the path.
        const dbtest::ServerDatabase probe(server);
        prefix = probe.serverName().chopped(probe.localPath().size());
    }
    QTemporaryDir serverFolder;
    QFile::setPermissions(serverFolder.path(), QFileDevice::Permissions(0x7777));
    const QString dir = *c.folder ? serverFolder.filePath(QString::fromUtf8(c.folder)) : serverFolder.path();
    const QString localPath = dir + "/Apteka.fdb";
    const QString dbName = prefix + localPath;

    start();
    login("1");
    openSettingsTab();
    retype(frmConfig->edtDBFileName->lineEdit(), dbName);
    retype(frmConfig->edtUserPassword, c.wrongPassword ? QStringLiteral("wrong") : server.password);
    if (*c.charset)
        retype(frmConfig->edtCharsetName, QString::fromUtf8(c.charset));
    save();
    EXPECT_EQ(messages.texts(), QStringList{TfrmConfig::connectionSavedText(dbName, true)});

    restart();
    ASSERT_EQ(messages.shown.size(), 1) << allMessages().toStdString();
    const QString text = messages.shown.first().text;
    EXPECT_TRUE(text.contains(dbName)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
    for (const char *english : {"I/O error", "No such file", "is not defined", "password are not defined"})
        EXPECT_FALSE(text.contains(QLatin1String(english), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(localPath));
    expectConnectionFieldsOffered(dbName);

    // Mended in the fields, the login makes the database on the server.
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::Permissions(0x7777));
    retype(frmConfig->edtUserPassword, server.password);
    retype(frmConfig->edtCharsetName, QStringLiteral("WIN1251"));
    save();
    messages.shown.clear();
    login("1");
    ASSERT_TRUE(mdData->isConnected()) << allMessages().toStdString();
    EXPECT_EQ(window->model()->currentUser().name, QStringLiteral("Администратор"));
    EXPECT_EQ(mdData->SQLGetDBVersionTag, dbscripts::kCurrentVersion);
    EXPECT_TRUE(QFileInfo::exists(localPath));
    window.reset();
    application.reset(); // its connection
    fb::Attachment made(dbtest::client());
    fb::ConnectOptions options;
    options.database = dbName;
    options.password = server.password;
    made.connect(options);
    made.dropDatabase();
}

INSTANTIATE_TEST_SUITE_P(Refusals, ServerRefusal,
                         ::testing::Values(RefusalCase{"FolderMissing", "missing", "", false, "на сервере нет папки"},
                                           RefusalCase{"CharsetUnknown", "", "NO_SUCH_CHARSET", false, "«NO_SUCH_CHARSET»"},
                                           RefusalCase{"WrongPassword", "", "", true, "пароль"}),
                         [](const auto &info) { return std::string(info.param.name); });

}
