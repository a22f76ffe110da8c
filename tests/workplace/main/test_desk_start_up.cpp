/*
 * Checks the start-up order of the desk program. desk::openMainWindow paints the password prompt
 * first, and desk::createOtherWindows then builds the remaining forms (frmNakladQuestion, the
 * receipt form, frmConfig) under the main window. A PromptPaint filter installed on the whole
 * application snapshots, at the first paint of the password edit, which of those forms already
 * exist and what the model has loaded. The tests then check the forms made afterwards, the keys
 * typed before they exist, and the case where connection settings cannot be read and are asked for
 * at once.
 */
#include "tests/workplace/main/DeskStart.h"
#include "tests/workplace/support/ScopedUpdateKey.h"
#include "tests/workplace/support/TestFiles.h"

#include "data/db/DbScripts.h"
#include "data/db/UData.h"
#include "workplace/config/FileNameEdit.h"
#include "workplace/config/UFormConfig.h"
#include "workplace/main/DeskStartUp.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskModel.h"
#include "workplace/naklad/UNakladQuestion.h"
#include "workplace/receipt/UFormCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Adds nothing to DeskStart; it only gives these tests their own suite name over the shared
// start-up set-up.
class DeskStartUp : public DeskStart
{};

// What exists when the password edit is first painted.
class PromptPaint final : public QObject
{
public:
    // The filter sees every object's events in the application. The destructor removes it because
    // the filter lives on the stack and would otherwise outlive its own installation.
    PromptPaint() { qApp->installEventFilter(this); }
    ~PromptPaint() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first paint is recorded. Later repaints, after createOtherWindows, would
        // overwrite the snapshot with a state in which every form exists.
        if (!painted && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("edtPassword")) {
            painted = true;
            // The edit's top-level window is the main form, so the other forms are looked up as
            // its children.
            const QWidget *main = static_cast<QWidget *>(watched)->window();
            enterEnabled = main->findChild<QPushButton *>("btnEnter")->isEnabled();
            receiptMade = main->findChild<TfrmCheck *>() != nullptr;
            configMade = frmConfig != nullptr;
            // The model may not exist yet; settings and updateOffered then keep their defaults.
            if (const desk::DeskModel *model = static_cast<const TfrmMain *>(main)->model()) {
                settings = model->settings();
                updateOffered = model->updateOffered();
            }
        }
        // Returning false lets the paint reach the edit, so the prompt still draws.
        return false;
    }

    bool painted = false;
    bool enterEnabled = false;
    // These start as true so that a filter that never saw the paint fails the EXPECT_FALSE checks
    // instead of passing them.
    bool receiptMade = true;
    bool configMade = true;
    // What the model held then.
    DeskSettings settings;
    bool updateOffered = false;
};

// Types a password into the main window's edit and presses Enter, as posted key events.
void postPassword(QWidget *edit, const QString &password)
{
    // The events are posted, not sent, so they wait in the queue until the event loop runs.
    // digitValue turns '1' into Qt::Key_1, so only digit passwords get the right key code.
    for (const QChar c : password) {
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), Qt::NoModifier, c));
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_0 + c.digitValue(), Qt::NoModifier, c));
    }
    // Only a press of Return is posted, with no release.
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
}

// Unlike postPassword, QTest delivers these keys at once, before the function returns.
void typePassword(QWidget *edit, const QString &password)
{
    QTest::keyClicks(edit, password);
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST_F(DeskStartUp, PromptIsPaintedBeforeTheOtherWindowsWhichAreReadyForTheLogin)
{
    // Clearing the global pointer lets the ASSERT_NE below prove that createOtherWindows made the
    // form, not an earlier test.
    frmNakladQuestion = nullptr;
    {
        const PromptPaint prompt;
        window = desk::openMainWindow(startApplication());
        EXPECT_TRUE(prompt.painted);
        EXPECT_TRUE(prompt.enterEnabled);
        // The receipt form must not exist while the prompt is first painted.
        EXPECT_FALSE(prompt.receiptMade);
    }
    desk::createOtherWindows(*window);
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(frmNakladQuestion, nullptr);
    EXPECT_EQ(frmNakladQuestion->parentWidget(), window.get());
    ASSERT_NE(window->workForm(tabs::Tab::Check), nullptr);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();

    login("1");
    EXPECT_EQ(window->model()->currentUser().name, QStringLiteral("Администратор"));
    EXPECT_EQ(activeTab(), QStringLiteral("Чек кассы"));
    EXPECT_TRUE(window->workForm(tabs::Tab::Check)->isVisible());
}

TEST_F(DeskStartUp, SettingsFormMadeAfterThePromptShowsTheLoadedSettingsAndKeysWaitForIt)
{
    const ScopedUpdateKey key(ScopedUpdateKey::someKey());
    service.resetRoutes();
    // The served ver.ini names a newer version, which the model is expected to report as an
    // offered update.
    service.setReply("/downloads/Zizudivezur/ver.ini", {200, "LastVersion=99.0.0.1\r\nLastConfig=1\r\n"});
    // The rows go in before the program starts, so the settings load reads them.
    for (const auto &[section, name, value] :
         {std::tuple{"Params", "Наименование_организации", "Аптека Заря"}, std::tuple{"Check", "Тип_оплаты_2", "Безналом"}})
        execute(QStringLiteral("insert into TBL_PROG_PARAMS (ITEM_NAME, PARAM_NAME, VALUE_PARAM) values ('%1', '%2', '%3')")
                    .arg(QString::fromUtf8(section), QString::fromUtf8(name), QString::fromUtf8(value)));
    {
        const PromptPaint prompt;
        window = desk::openMainWindow(startApplication());
        ASSERT_TRUE(prompt.painted);
        EXPECT_FALSE(prompt.configMade);
        // What the login reads of the settings' load is in the model already.
        EXPECT_EQ(prompt.settings.nameOrg, QStringLiteral("Аптека Заря"));
        // Тип_оплаты_2 is the second pay type, so it sits at index 1.
        EXPECT_EQ(prompt.settings.payTypes[1], QStringLiteral("Безналом"));
        EXPECT_TRUE(prompt.updateOffered);
    }
    // Keys typed at the prompt wait until the other windows are made.
    postPassword(window->edtPassword, "1");
    desk::createOtherWindows(*window);
    EXPECT_EQ(window->edtPassword->text(), QString());
    EXPECT_EQ(window->model()->currentUser().id, 0);

    ASSERT_NE(frmConfig, nullptr);
    EXPECT_EQ(frmConfig->parentWidget(), window->panel(tabs::Tab::Config));
    EXPECT_EQ(frmConfig->edtNameOrg->text(), QStringLiteral("Аптека Заря"));
    EXPECT_EQ(frmConfig->cbPayType2->currentText(), QStringLiteral("Безналом"));
    EXPECT_EQ(frmConfig->lblVerBase->text(), QStringLiteral("Версия - ") + QString::number(dbscripts::kCurrentVersion));
    EXPECT_TRUE(frmConfig->btnUpdate->isEnabled());

    // Delivers the queued password and Return, which log the administrator in.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->model()->currentUser().name, QStringLiteral("Администратор"));
    EXPECT_EQ(activeTab(), QStringLiteral("Чек кассы"));
    EXPECT_TRUE(visibleTabs().contains(QStringLiteral("Обновление")));
    EXPECT_TRUE(frmConfig->datasetsOpen());
    QTabBar *bar = window->sPageControl1->tabBar();
    // The tab is clicked at the rectangle whose index is the Tab::Config value.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(tabs::Tab::Config)).center());
    EXPECT_TRUE(frmConfig->isVisible());
    EXPECT_EQ(frmConfig->edtNameOrg->text(), QStringLiteral("Аптека Заря"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
}

TEST_F(DeskStartUp, LostConnectionSettingsAreAskedAtOnceAndTheLoginConnectsOnceSaved)
{
    // The database moves into a store subfolder, and regparams.xml is written so that it ends
    // inside the DBName element.
    ASSERT_TRUE(QDir(folder.path()).mkpath("store"));
    const QString realPath = folder.filePath("store/Apteka.fdb");
    ASSERT_TRUE(QFile::rename(dbPath, realPath));
    dbPath = realPath;
    testfiles::put(folder.filePath("regparams.xml"), "<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n<Davuvezaduz><DBParams_KASSA1><DBName>");

    window = desk::openMainWindow(startApplication());
    // The missing-settings message must be shown exactly once.
    EXPECT_EQ(messages.texts().count(TmdData::ConnectionSettingsMissingText), 1);
    ASSERT_NE(frmConfig, nullptr);
    // Kept to prove that createOtherWindows reuses the form asked for at start instead of making a
    // second one.
    const TfrmConfig *asked = frmConfig;
    EXPECT_TRUE(frmConfig->connectionSettingsOffered());
    EXPECT_EQ(activeTab(), QStringLiteral("Настройки"));
    EXPECT_EQ(frmConfig->sPageControl1->currentWidget(), frmConfig->tsDB);
    desk::createOtherWindows(*window);
    EXPECT_EQ(frmConfig, asked);
    ASSERT_NE(window->workForm(tabs::Tab::Check), nullptr);

    // Saving the typed path sends the window to the Выход tab; the synchronous login below must
    // then connect with it.
    QTest::keyClicks(frmConfig->edtDBFileName->lineEdit(), realPath);
    frmConfig->btnSave->click();
    EXPECT_EQ(activeTab(), QStringLiteral("Выход"));
    typePassword(window->edtPassword, "1");
    ASSERT_TRUE(mdData->isConnected());
    EXPECT_EQ(window->model()->currentUser().name, QStringLiteral("Администратор"));
    EXPECT_EQ(activeTab(), QStringLiteral("Чек кассы"));
    EXPECT_FALSE(frmConfig->connectionSettingsOffered());
    EXPECT_EQ(frmConfig->lblVerBase->text(), QStringLiteral("Версия - ") + QString::number(dbscripts::kCurrentVersion));
}

}
