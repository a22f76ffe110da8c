// The settings form edits the application model: what the user types reaches the
// screens made with the model, and the store once saved; the hot keys follow the
// form's hot-key list.
#include "tests/workplace/main/DeskStart.h"
#include "tests/platform/report/ReportFixtures.h"

#include "workplace/config/UFormConfig.h"
#include "workplace/hotkeys/HotKeyEdit.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskModel.h"
#include "workplace/reportspage/UFormOtch.h"

#include "data/settings/SettingsStore.h"
#include "platform/db/Dataset.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/report/PreviewWidget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using tabs::Tab;

const QString kSalesTemplate = QStringLiteral("Отчеты регистратора_Продажи по кассирам.fr3");

class SettingsModel : public DeskStart
{
protected:
    void startAndLogin()
    {
        start();
        screens = desk::createScreens(*window);
        ASSERT_NE(screens.otch, nullptr);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        login("1");
    }
    // The text typed into a field of the settings form over what it held.
    static void retype(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    static void save() { QTest::mouseClick(frmConfig->btnSave, Qt::LeftButton); }
    QString stored(const QString &section, const QString &key) const { return window->settingsStore()->GetParam(section, key, QStringLiteral("<none>")); }
    void press(Qt::Key key)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target && target->window() == window.get() ? target : window->sPageControl1, key);
    }

    DeskScreens screens;
};

// The reports page was made with the model at the start; the client library its
// templates connect with is the one saved later, without the page being made again.
TEST_F(SettingsModel, SavedSettingsReachTheScreensMadeBefore)
{
    execute("create table V_SALES (NAME_USER varchar(50), SUMMA numeric(15, 2))");
    execute("insert into V_SALES values ('Петрова', 1500.5)");
    ASSERT_TRUE(QDir(folder.path()).mkpath("Forms"));
    ASSERT_TRUE(QFile::copy(reporttest::fixture(kSalesTemplate), folder.filePath("Forms/" + kSalesTemplate)));
    startAndLogin();
    desk::DeskModel &model = *window->model();
    window->switchToTab(Tab::Config);
    ASSERT_EQ(window->activeTab(), Tab::Config);

    const QString absent = QStringLiteral("libkviron_absent.so.2");
    retype(frmConfig->edtDLLName, absent);
    retype(frmConfig->edtNameOrg, QStringLiteral("Аптека Заря"));
    EXPECT_EQ(model.settings().dbClientLibrary, absent) << "the screens read it before the save";
    EXPECT_NE(stored("DBParams_KASSA1", "DBDLLName"), absent);
    save();
    EXPECT_EQ(model.settings().nameOrg, QStringLiteral("Аптека Заря"));
    EXPECT_EQ(stored("DBParams_KASSA1", "DBDLLName"), absent);
    EXPECT_EQ(stored("Params", "Наименование организации"), QStringLiteral("Аптека Заря"));

    window->switchToTab(Tab::Otch);
    messages.shown.clear();
    screens.otch->lbOtchClick(QStringLiteral("Продажи по кассирам"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains(absent)) << messages.shown[0].text.toStdString();

    window->switchToTab(Tab::Config);
    retype(frmConfig->edtDLLName, QStringLiteral("gds32.dll"));
    save();
    window->switchToTab(Tab::Otch);
    messages.shown.clear();
    screens.otch->lbOtchClick(QStringLiteral("Продажи по кассирам"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_GE(screens.otch->frxPreview1->pageCount(), 1);
}

// A key captured in the form's hot-key list works at once; saved, it comes back
// with the next login; nobody logged in, no key is a hot key.
TEST_F(SettingsModel, HotKeysFollowTheListAndTheLogin)
{
    startAndLogin();
    window->switchToTab(Tab::Config);
    const int row = frmConfig->SQLHotKeys()->find(QStringLiteral("NAME_ACTION"), QStringLiteral("Режим \"Остатки\""));
    frmConfig->DBGridEh3->setCurrentRow(frmConfig->DBGridEh3->gridModel()->rowOfSourceRow(row));
    dialogs.accept([](QDialog &dialog) { QTest::keyClick(dialog.findChild<THotKeyEdit *>(QStringLiteral("HotKey1")), Qt::Key_F10); });
    frmConfig->findChild<QAction *>(QStringLiteral("actCaptureHotKey"))->trigger();
    ASSERT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmSelectHotKeys")});
    press(Qt::Key_F10);
    EXPECT_TRUE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(window->activeTab(), Tab::Assortiment);

    window->switchToTab(Tab::Config);
    save();
    window->sPageControl1->setCurrentIndex(int(Tab::Enter)); // logout
    ASSERT_EQ(window->activeTab(), Tab::Enter);
    press(Qt::Key_F10);
    EXPECT_FALSE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(window->activeTab(), Tab::Enter);

    login("1");
    ASSERT_NE(window->activeTab(), Tab::Assortiment);
    press(Qt::Key_F2);
    EXPECT_FALSE(window->model()->hotKeys().keyHandled());
    press(Qt::Key_F10);
    EXPECT_TRUE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(window->activeTab(), Tab::Assortiment);
}

}
