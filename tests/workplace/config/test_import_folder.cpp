// The invoice import's folder in the running main window: a folder that does not exist is
// told in the status bar, by the timer once while it stays missing, and when it is saved.
#include "tests/workplace/mainform/DeskStart.h"
#include "tests/common/TestEnv.h"
#include "workplace/DeskScreens.h"
#include "workplace/UFormConfig.h"
#include "workplace/UMainForm.h"
#include "workplace/config/FileNameEdit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

QString missingText(const QString &folder)
{
    return QStringLiteral("Каталог импорта не найден: ") + folder;
}

class ImportFolder : public DeskStart
{
protected:
    void startAndLogin()
    {
        addUser(10, "Админ", "4711",
                rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY, Right::EN_CONFIG_VIEW,
                          Right::EN_CONFIG_EDIT}));
        start();
        screens = desk::createScreens(*window);
        window->show();
        login("4711");
        ASSERT_EQ(activeTab(), "Чек кассы") << messages.texts().join("|").toStdString();
        frmConfig->edtPointCode->setText("101");
    }
    QString status() const { return window->statusPanelText(0); }
    // Turns of the timer come quickly, and several pass.
    void letTheTimerTurn()
    {
        frmConfig->TimerImportExport->setInterval(30);
        frmConfig->TimerImportExport->start();
        QTest::qWait(300);
    }

    DeskScreens screens;
};

TEST_F(ImportFolder, TimerTellsAMissingFolderOnceWhileItIsMissing)
{
    startAndLogin();
    const QString importDir = folder.filePath("обмен/import");
    frmConfig->edtDirImport->setText(importDir);
    letTheTimerTurn();
    EXPECT_EQ(status(), missingText(importDir));
    EXPECT_FALSE(QDir(importDir).exists());

    // Later turns do not say it again.
    window->setStatusPanelText(0, "другое");
    letTheTimerTurn();
    EXPECT_EQ(status(), "другое");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();

    // The user's button says it again.
    frmConfig->btnImportExecute->click();
    EXPECT_EQ(status(), missingText(importDir));

    // The folder made, the invoice in it is imported; gone again, it is told again.
    ASSERT_TRUE(QDir().mkpath(importDir));
    ASSERT_TRUE(QFile::copy(testenv::fixture("invoices/nakl_good.xml"), QDir(importDir).filePath("nakl_good.xml")));
    letTheTimerTurn();
    ASSERT_TRUE(waitFor([&] { return status() == "Загружено 1 накладных"; })) << status().toStdString();
    ASSERT_TRUE(QDir(importDir).removeRecursively());
    letTheTimerTurn();
    EXPECT_EQ(status(), missingText(importDir));
    frmConfig->TimerImportExport->setInterval(60000);
}

TEST_F(ImportFolder, SavingAFolderThatDoesNotExistTellsIt)
{
    startAndLogin();
    frmConfig->TimerImportExport->stop();
    const QString missing = folder.filePath("нет такой");
    window->setStatusPanelText(0, QString());

    frmConfig->edtDirImport->setText(folder.path());
    frmConfig->btnSave->click();
    EXPECT_EQ(status(), QString());

    frmConfig->edtDirImport->setText(missing);
    frmConfig->btnSave->click();
    EXPECT_EQ(status(), missingText(missing));
    // Each save tells it.
    window->setStatusPanelText(0, QString());
    frmConfig->btnSave->click();
    EXPECT_EQ(status(), missingText(missing));

    // No folder set: nothing to tell.
    window->setStatusPanelText(0, QString());
    frmConfig->edtDirImport->setText(QString());
    frmConfig->btnSave->click();
    EXPECT_EQ(status(), QString());
}

}
