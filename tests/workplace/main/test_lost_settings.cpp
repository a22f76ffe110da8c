/*
 * Covers start-up when the settings files give no database connection: a damaged regparams.xml
 * with no backup, a missing one with a damaged backup, or an intact file whose section names a
 * different computer. Each case moves the real database into a "store" subfolder where the
 * defaults do not look, starts the window and expects it to ask for the path on the settings tab
 * without writing the settings file or creating a database at the default path. The run then saves
 * an empty and then the real path, logs in, and restarts to see the saved path used at once.
 */
#include "data/db/DbScripts.h"
#include "tests/workplace/main/DeskStart.h"
#include "tests/workplace/support/TestFiles.h"

#include "data/db/UData.h"
#include "workplace/config/UFormConfig.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskModel.h"
#include "workplace/config/FileNameEdit.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The XML stops inside an unclosed element, so no connection settings can be read from it.
const QByteArray kDamaged = "<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n<Davuvezaduz><DBParams_KASSA1><DBName>";
// Intact, but written when this computer (KASSA1) was still named KASSA0.
const QByteArray kRenamed = "<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n<Davuvezaduz><DBParams_KASSA0>"
                            "<DBName>/srv/apteka/Apteka.fdb</DBName></DBParams_KASSA0></Davuvezaduz>\r\n";

// Settings files that give no connection settings.
struct LostCase
{
    // Used as the instance name suffix and by PrintTo in failure output.
    const char *name;
    const char *xml; // regparams.xml: nullptr for none
    const char *bak; // regparams.bak: nullptr for none
};
// Lets gtest print a case by its name rather than its raw bytes.
void PrintTo(const LostCase &c, std::ostream *os) { *os << c.name; }

// A missing file reads as an empty array, so the before and after comparison holds also when
// regparams.xml does not exist.
QByteArray contentOf(const QString &path) { return testfiles::contentOf(path).value_or(QByteArray()); }

class LostSettings : public DeskStart, public ::testing::WithParamInterface<LostCase>
{
protected:
    // The real database lives in a folder of its own, not where the defaults look.
    void placeRealDatabaseAndSettings()
    {
        ASSERT_TRUE(QDir(folder.path()).mkpath("store"));
        realPath = folder.filePath("store/Apteka.fdb");
        // Moved, not copied, so nothing stays at the old path; dbPath follows the file.
        ASSERT_TRUE(QFile::rename(dbPath, realPath));
        dbPath = realPath;
        // A user with only receipt viewing, so later the path field must turn read-only for them.
        addUser(10, "Проверка", "4711", rightsOf({Right::EN_CHECK_VIEW}));
        const LostCase &c = GetParam();
        // A null entry leaves that file absent.
        if (c.xml)
            testfiles::put(folder.filePath("regparams.xml"), c.xml);
        if (c.bak)
            testfiles::put(folder.filePath("regparams.bak"), c.bak);
    }

    // The file the defaults point at; it must never come into being.
    QString defaultPath() const { return folder.filePath("Zizudivezur.fdb"); }
    // Counts exact matches of the missing-settings text, so a repeated message shows as a count
    // above 1.
    int missingMessages() const { return int(messages.texts().count(TmdData::ConnectionSettingsMissingText)); }

    // Set when the database is moved; typed into the path field later.
    QString realPath;
};

TEST_P(LostSettings, AskForTheDatabaseAndCreateNone)
{
    placeRealDatabaseAndSettings();
    // Captured before start to prove that start writes nothing to the file.
    const QByteArray xmlBefore = contentOf(folder.filePath("regparams.xml"));
    start();

    EXPECT_FALSE(QFileInfo::exists(defaultPath()));
    EXPECT_FALSE(mdData->isConnected());
    EXPECT_EQ(missingMessages(), 1) << messages.texts().join("\n").toStdString();
    EXPECT_EQ(visibleTabs(), (QStringList{"Выход", "Настройки"}));
    EXPECT_EQ(activeTab(), QStringLiteral("Настройки"));
    EXPECT_EQ(frmConfig->sPageControl1->currentWidget(), frmConfig->tsDB);
    EXPECT_EQ(frmConfig->edtDBFileName->text(), QString());
    // Only the connection fields are open to edit; nothing was written yet.
    EXPECT_FALSE(frmConfig->edtDBFileName->lineEdit()->isReadOnly());
    EXPECT_FALSE(frmConfig->edtUserPassword->isReadOnly());
    EXPECT_TRUE(frmConfig->btnSave->isEnabled());
    EXPECT_TRUE(frmConfig->edtPointAddress->isReadOnly());
    EXPECT_FALSE(frmConfig->cbBackupWithZOtch->isEnabled());
    EXPECT_FALSE(frmConfig->btnBackupNow->isEnabled());
    EXPECT_FALSE(frmConfig->sPageControl1->isTabEnabled(frmConfig->sPageControl1->indexOf(frmConfig->tsMainParams)));
    EXPECT_EQ(contentOf(folder.filePath("regparams.xml")), xmlBefore);

    // The login panel and back: the fields stay on offer, nothing logs out.
    window->sPageControl1->setCurrentIndex(0);
    EXPECT_EQ(visibleTabs(), (QStringList{"Выход", "Настройки"}));
    // A login before the path is saved connects nowhere and shows the fields again.
    login("4711");
    EXPECT_FALSE(mdData->isConnected());
    EXPECT_EQ(activeTab(), QStringLiteral("Настройки"));

    // An empty path is refused.
    messages.shown.clear();
    frmConfig->btnSave->click();
    EXPECT_EQ(messages.texts(), QStringList{"Укажите файл базы данных."});
    EXPECT_EQ(activeTab(), QStringLiteral("Настройки"));

    // Typing the real path and saving returns to the exit tab; the following login connects and
    // shows this user's tabs.
    QTest::keyClicks(frmConfig->edtDBFileName->lineEdit(), realPath);
    frmConfig->btnSave->click();
    EXPECT_EQ(activeTab(), QStringLiteral("Выход"));
    login("4711");
    ASSERT_TRUE(mdData->isConnected());
    EXPECT_EQ(window->model()->currentUser().name, QStringLiteral("Проверка"));
    EXPECT_EQ(visibleTabs(), (QStringList{"Выход", "Чек кассы", "Остатки", "Резерв", "Отчеты"}));
    EXPECT_EQ(frmConfig->lblVerBase->text(), QStringLiteral("Версия - %1").arg(dbscripts::kCurrentVersion));
    // Once connected, the connection fields are no longer offered, and this user, lacking edit
    // rights, gets a read-only path field.
    EXPECT_FALSE(frmConfig->connectionSettingsOffered());
    EXPECT_TRUE(frmConfig->edtDBFileName->lineEdit()->isReadOnly()) << "a user without the right to edit";
    EXPECT_EQ(missingMessages(), 0);
    EXPECT_FALSE(QFileInfo::exists(defaultPath()));

    // The next start finds the database at once.
    window.reset();
    messages.shown.clear();
    start();
    EXPECT_TRUE(mdData->isConnected());
    EXPECT_EQ(missingMessages(), 0);
    EXPECT_EQ(visibleTabs(), QStringList{"Выход"});
    EXPECT_EQ(frmConfig->edtDBFileName->text(), realPath);
    EXPECT_FALSE(QFileInfo::exists(defaultPath()));
}

// The lambda names each instance after its case, which is why names must be valid test-name
// characters.
INSTANTIATE_TEST_SUITE_P(Files, LostSettings,
                         ::testing::Values(LostCase{"DamagedNoBackup", kDamaged.constData(), nullptr},
                                           LostCase{"MissingDamagedBackup", nullptr, kDamaged.constData()},
                                           LostCase{"RenamedComputer", kRenamed.constData(), nullptr}),
                         [](const auto &info) { return std::string(info.param.name); });

}
