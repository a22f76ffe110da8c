// The register reports window from the real main window: a Z report with the
// backup setting on leaves a backup copy that restores, and logs the user out.
#include "tests/workplace/main/DeskStart.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/ui/Clock.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/main/UMainForm.h"
#include "workplace/kkmreports/UFormOtch.h"
#include "workplace/model/DeskServices.h"
#include "workplace/payment/KKMFiscalRegister.h"

#include "workplace/stock/UFormAssortiment.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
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
        return folder.filePath(QStringLiteral("kvirondesk_") + ui::clock().today().toString(QStringLiteral("dd")) + QStringLiteral(".fbk"));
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

// Esc and the window's close wait while the Z and its backup run: the window
// ends once, accepted, after both.
TEST_F(KKMReportsDesk, EscAndCloseWaitForTheZAndItsBackup)
{
    loginAsCashier();
    useTestRegister(true, false);
    int rejected = 0;
    bool shownAfterKeys = false;
    dialogs.script({[&](QDialog &reports) {
                        reports.show();
                        QObject::connect(&reports, &QDialog::rejected, [&rejected] { ++rejected; });
                        // Delivered by the first events the Z or its backup process.
                        QCoreApplication::postEvent(&reports, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                        QCoreApplication::postEvent(&reports, new QCloseEvent);
                        QTimer::singleShot(0, &reports, [&] { shownAfterKeys = reports.isVisible(); });
                        reports.findChild<QPushButton *>(QStringLiteral("sBitBtn2"))->click();
                    },
                    std::nullopt});
    screens.check->findChild<QToolButton *>(QStringLiteral("sBitBtn1"))->click();
    EXPECT_EQ(rejected, 0);
    EXPECT_TRUE(shownAfterKeys);
    EXPECT_EQ(screens.kkmOtch->result(), QDialog::Accepted);
    EXPECT_EQ(screens.kkmOtch->LastReportKind(), 2);
    EXPECT_TRUE(QFileInfo::exists(backupFile()));
    EXPECT_EQ(activeTab(), "Выход");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

// The backup after the Z is of the database attached, also when the settings
// name another file (taken at the next open).
TEST_F(KKMReportsDesk, BackupIsOfTheAttachedDatabase)
{
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::copy(dbPath, elsewhere + QStringLiteral("/Zizudivezur.fdb")));
    loginAsCashier();
    useTestRegister(true, false);
    auto *dbName = window->findChild<QWidget *>(QStringLiteral("edtDBFileName"))->findChild<QLineEdit *>();
    ASSERT_NE(dbName, nullptr);
    dbName->setText(elsewhere + QStringLiteral("/Zizudivezur.fdb"));
    takeZReport();
    EXPECT_TRUE(QFileInfo::exists(backupFile())) << backupFile().toStdString();
    EXPECT_TRUE(QDir(elsewhere).entryList({QStringLiteral("*.fbk")}, QDir::Files).isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

// After the Z's logout the screens' timers are stopped (the stock sum's asked a
// closed connection: "Нет подключения к базе данных"), and "Выход" on the login
// ends the program without a word.
TEST_F(KKMReportsDesk, AfterTheZTheTimersStopAndExitCloses)
{
    loginAsCashier();
    window->switchToTab(tabs::Tab::Assortiment);
    ASSERT_EQ(activeTab(), "Остатки");
    ASSERT_TRUE(screens.assortiment->TimerSum->isActive());
    screens.assortiment->TimerSum->setInterval(1); // its five minutes, shortened
    window->switchToTab(tabs::Tab::Check);
    useTestRegister(true, false);
    takeZReport();
    ASSERT_EQ(activeTab(), "Выход");
    for (const tabs::Tab tab : {tabs::Tab::Check, tabs::Tab::Naklad, tabs::Tab::Assortiment, tabs::Tab::Kartoteka, tabs::Tab::Reservation, tabs::Tab::Docs,
                                tabs::Tab::Inventarization, tabs::Tab::Otch}) {
        if (TWorkForm *form = window->workForm(tab)) {
            for (const QTimer *timer : form->findChildren<QTimer *>())
                EXPECT_FALSE(timer->isActive()) << form->objectName().toStdString() << " " << timer->objectName().toStdString();
        }
    }
    QTest::qWait(50);
    QTest::mouseClick(window->sBitBtn3, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

// The reports window takes its register from the desk's services, asked when the
// window connects (a factory set after the screens were made is the one used).
TEST_F(KKMReportsDesk, RegisterComesFromTheDesksServices)
{
    loginAsCashier();
    useTestRegister(false, false);
    // The real registers, noting the types asked for.
    struct AskedRegisters final : desk::IRegisters
    {
        std::unique_ptr<FiscalRegister> open(int type, const QString &password) override
        {
            asked << type;
            return KKMFiscalRegister::create(type, password);
        }
        QList<int> asked;
    } registers;
    window->services().registers = &registers;
    const QList<int> &asked = registers.asked;
    takeZReport();
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.contains(0));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

}
