// The register reports window from the real main window: a Z report with the
// backup setting on leaves a backup copy that restores, and logs the user out.
#include "tests/workplace/mainform/DeskStart.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/ui/Clock.h"
#include "workplace/DeskScreens.h"
#include "workplace/UFormCheck.h"
#include "workplace/UMainForm.h"
#include "workplace/kkmreports/UFormOtch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Restores a backup file with gbak; empty when it worked, else its output.
QString restore(const QString &backup, const QString &target)
{
    QProcess gbak;
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), backup, target, QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    if (!gbak.waitForFinished(25000))
        return QStringLiteral("gbak did not finish");
    return gbak.exitCode() == 0 ? QString() : QString::fromLocal8Bit(gbak.readAll());
}

class KKMReportsDesk : public DeskStart
{
protected:
    void SetUp() override
    {
        DeskStart::SetUp();
        addUser(10, "Кассир", "4711", rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY}));
        start();
        new TfrmEditTableProperties(window.get());
        screens = desk::createScreens(*window);
        window->show();
    }
    // The settings form's register options (read at login): the test register, in use.
    void useTestRegister(bool backup, bool extended)
    {
        window->findChild<QCheckBox *>(QStringLiteral("cbUseKKM"))->setChecked(true);
        window->findChild<QComboBox *>(QStringLiteral("cbTypeKKM"))->setCurrentIndex(0);
        window->findChild<QCheckBox *>(QStringLiteral("cbBackupWithZOtch"))->setChecked(backup);
        window->findChild<QCheckBox *>(QStringLiteral("cbExtendedZOtch"))->setChecked(extended);
    }
    void loginAsCashier()
    {
        QTest::keyClicks(window->edtPassword, "4711");
        QTest::mouseClick(window->btnEnter, Qt::LeftButton);
    }
    // The receipt's "Отчеты ККМ" button, the window's Z button clicked in it.
    void takeZReport()
    {
        dialogs.script({[this](QDialog &reports) {
                            shownSum = reports.findChild<QLabel *>(QStringLiteral("lblKKMSumm"))->text();
                            backupShown = reports.findChild<QCheckBox *>(QStringLiteral("cbBackupWithZOtch"))->isChecked();
                            reports.findChild<QPushButton *>(QStringLiteral("sBitBtn2"))->click();
                        },
                        std::nullopt});
        screens.check->findChild<QToolButton *>(QStringLiteral("sBitBtn1"))->click();
    }
    QString backupFile() const
    {
        return folder.filePath(QStringLiteral("kvirondesk_") + ui::clock().today().toString(QStringLiteral("dd"))
                               + QStringLiteral(".fbk"));
    }

    DeskScreens screens;
    QString shownSum;
    bool backupShown = false;
};

TEST_F(KKMReportsDesk, ZWithBackupLeavesACopyThatRestoresAndLogsOut)
{
    loginAsCashier();
    ASSERT_EQ(activeTab(), "Чек кассы");
    useTestRegister(true, true);
    takeZReport();
    EXPECT_EQ(dialogs.dialogs, QStringList{"frmKKMOtch"});
    EXPECT_EQ(shownSum, "Сумма в ККМ - 0,00");
    EXPECT_TRUE(backupShown);
    ASSERT_TRUE(QFileInfo::exists(backupFile())) << backupFile().toStdString();
    EXPECT_GT(QFileInfo(backupFile()).size(), 0);
    EXPECT_EQ(restore(backupFile(), folder.filePath(QStringLiteral("restored.fdb"))), QString());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("restored.fdb"))));
    // Logged out: the login tab is active and waits for a password.
    EXPECT_EQ(activeTab(), "Выход");
    EXPECT_TRUE(window->edtPassword->isVisible());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

TEST_F(KKMReportsDesk, ZWithoutBackupKeepsTheUserLoggedIn)
{
    loginAsCashier();
    ASSERT_EQ(activeTab(), "Чек кассы");
    useTestRegister(false, false);
    takeZReport();
    EXPECT_FALSE(backupShown);
    EXPECT_FALSE(QFileInfo::exists(backupFile()));
    EXPECT_EQ(activeTab(), "Чек кассы");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

}
