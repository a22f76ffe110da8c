/*
 * Drives the main window through start, login, rights-based tab visibility, the update offer,
 * logout, password entry, the unsaved-invoice question, the exchange timer and mode hot keys.
 * Tests start a window from the DeskStart fixture and log in with a password: "1" is the seeded
 * administrator and "2" a cashier, while others add a user with chosen rights. Logout is done by
 * selecting tab 0, which closes the database connection, stops the import timer and leaves only
 * the exit tab visible. Checks read visible tab names, the active tab, status panels and the
 * messages and dialogs the fixture records.
 */
#include "data/db/DbScripts.h"
#include "tests/workplace/main/DeskStart.h"

#include "workplace/config/UFormConfig.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskModel.h"
#include "workplace/naklad/UNakladQuestion.h"
#include "tests/workplace/support/ScopedUpdateKey.h"

#include "data/db/UData.h"
#include "platform/sys/ProcessLauncher.h"
#include <QCheckBox>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QFile>

namespace {

using R = Right;

class MainWindow : public DeskStart
{};

TEST_F(MainWindow, StartAsksForThePasswordWithOnlyTheExitTab)
{
    // Before login only the exit tab shows, yet the settings form already sits in the config panel
    // with the current schema version, and start has left a regparams.xml in the folder.
    TfrmMain &w = start();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Кассовый регистратор"));
    EXPECT_EQ(w.lblCaption->text(), QStringLiteral("Введите пароль"));
    EXPECT_TRUE(w.btnEnter->isEnabled());
    EXPECT_EQ(visibleTabs(), QStringList{"Выход"});
    EXPECT_EQ(w.ComputerName, QStringLiteral("KASSA1"));
    ASSERT_NE(frmConfig, nullptr);
    EXPECT_EQ(frmConfig->findChild<QLabel *>("lblVerBase")->text(), QStringLiteral("Версия - %1").arg(dbscripts::kCurrentVersion));
    EXPECT_EQ(frmConfig->parentWidget(), w.panel(tabs::Tab::Config));
    EXPECT_TRUE(QFile::exists(folder.filePath("regparams.xml")));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
}

// Rights given to the user, the tab captions expected visible in order, and the tab expected
// active right after login.
struct RightsCase
{
    const char *name;
    RightFlags rights;
    QStringList tabs;
    QString landing;
};
void PrintTo(const RightsCase &c, std::ostream *os) { *os << c.name; }

class RightsToTabs : public DeskStart, public ::testing::WithParamInterface<RightsCase>
{};

TEST_P(RightsToTabs, VisibleTabsAndLandingTab)
{
    const RightsCase &c = GetParam();
    addUser(10, "Проверка", "4711", c.rights);
    start();
    login("4711");
    EXPECT_EQ(visibleTabs(), c.tabs);
    EXPECT_EQ(activeTab(), c.landing);
    // The third status panel names the logged-in user, and the password field is emptied.
    EXPECT_EQ(window->statusPanelText(2), QStringLiteral("Проверка"));
    EXPECT_EQ(window->edtPassword->text(), QString());
}

// Captions as the window shows them; the lists below are compared in order, so they follow the tab
// order.
const QString kExit = "Выход", kCheck = "Чек кассы", kStock = "Остатки", kGoods = "Товары", kHeld = "Резерв", kDocs = "Документы", kCount = "Инвентаризация",
              kReports = "Отчеты", kSettings = "Настройки";

// In every case the landing tab is the first visible tab after the exit tab, and Reports is
// visible for every user; edit, pay and invoice rights without a view right open no tab.
INSTANTIATE_TEST_SUITE_P(
    Users, RightsToTabs,
    ::testing::Values(RightsCase{"AllRights",
                                 rightsOf({R::EN_CHECK_VIEW, R::EN_CHECK_EDIT, R::EN_PRIHOD_VIEW, R::EN_PRIHOD_EDIT, R::EN_CONFIG_VIEW, R::EN_CONFIG_EDIT,
                                           R::EN_RASHOD_VIEW, R::EN_RASHOD_EDIT, R::EN_INVENTAR_VIEW, R::EN_INVENTAR_EDIT, R::EN_NAKLAD_VIEW, R::EN_NAKLAD_EDIT,
                                           R::WITH_KKM_PAY, R::WITHOUT_KKM_PAY}),
                                 {kExit, kCheck, kStock, kGoods, kHeld, kDocs, kCount, kReports, kSettings},
                                 kCheck},
                      RightsCase{"Cashier", rightsOf({R::EN_CHECK_VIEW, R::EN_CHECK_EDIT, R::WITH_KKM_PAY}), {kExit, kCheck, kStock, kHeld, kReports}, kCheck},
                      RightsCase{"NoRights", rightsOf({}), {kExit, kReports}, kReports},
                      RightsCase{"OnlyCheckView", rightsOf({R::EN_CHECK_VIEW}), {kExit, kCheck, kStock, kHeld, kReports}, kCheck},
                      RightsCase{"OnlyPrihodView", rightsOf({R::EN_PRIHOD_VIEW}), {kExit, kDocs, kReports}, kDocs},
                      RightsCase{"OnlyRashodView", rightsOf({R::EN_RASHOD_VIEW}), {kExit, kGoods, kDocs, kReports}, kGoods},
                      RightsCase{"OnlyConfigView", rightsOf({R::EN_CONFIG_VIEW}), {kExit, kReports, kSettings}, kReports},
                      RightsCase{"OnlyInventarView", rightsOf({R::EN_INVENTAR_VIEW}), {kExit, kCount, kReports}, kCount},
                      RightsCase{"OnlyEditAndPayRights",
                                 rightsOf({R::EN_CHECK_EDIT, R::EN_PRIHOD_EDIT, R::EN_CONFIG_EDIT, R::EN_RASHOD_EDIT, R::EN_INVENTAR_EDIT, R::EN_NAKLAD_VIEW,
                                           R::EN_NAKLAD_EDIT, R::WITH_KKM_PAY, R::WITHOUT_KKM_PAY}),
                                 {kExit, kReports},
                                 kReports}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainWindow, UpdateTabFollowsTheUpdateButton)
{
    // With an update key and ver.ini answered by the fake service, the button is enabled and an
    // "Обновление" tab is added after the rights-based tabs.
    const ScopedUpdateKey key(ScopedUpdateKey::someKey());
    service.resetRoutes();
    service.setReply("/downloads/Zizudivezur/ver.ini", {200, "LastVersion=99.0.0.1\r\nLastConfig=1\r\n"});
    addUser(10, "Проверка", "4711", rightsOf({R::EN_CHECK_VIEW}));
    start();
    login("4711");
    EXPECT_TRUE(frmConfig->btnUpdate->isEnabled());
    EXPECT_EQ(visibleTabs(), (QStringList{kExit, kCheck, kStock, kHeld, kReports, "Обновление"}));
}

TEST_F(MainWindow, WithoutAnUpdateKeyNoUpdateIsOffered)
{
    // Without a key no request for ver.ini is made at all, so nothing is offered.
    const ScopedUpdateKey key({});
    service.resetRoutes();
    service.setReply("/downloads/Zizudivezur/ver.ini", {200, "LastVersion=99.0.0.1\r\nLastConfig=1\r\n"});
    addUser(10, "Проверка", "4711", rightsOf({R::EN_CHECK_VIEW}));
    start();
    login("4711");
    EXPECT_FALSE(frmConfig->btnUpdate->isEnabled());
    EXPECT_EQ(visibleTabs(), (QStringList{kExit, kCheck, kStock, kHeld, kReports}));
    EXPECT_TRUE(service.requestsTo("/downloads/Zizudivezur/ver.ini").isEmpty());
}

TEST_F(MainWindow, SeededAdministratorLogsInWithEnterKey)
{
    start();
    window->edtPassword->setText("1");
    // Return in the password field logs in the same way the login helper does.
    QTest::keyClick(window->edtPassword, Qt::Key_Return);
    EXPECT_EQ(window->model()->currentUser().name, QStringLiteral("Администратор"));
    EXPECT_EQ(activeTab(), kCheck);
}

TEST_F(MainWindow, WrongPasswordChangesNothingButTheEdit)
{
    start();
    login("2"); // the cashier
    ASSERT_EQ(activeTab(), kCheck);
    window->sPageControl1->setCurrentIndex(0); // logout through the exit tab
    ASSERT_FALSE(mdData->isConnected());
    ASSERT_EQ(visibleTabs(), QStringList{kExit});
    // Started by hand so the outcome tells whether a logout ran: logout stops this timer.
    window->model()->importTimer().TimerImportExport->start();

    login("999");
    EXPECT_EQ(window->edtPassword->text(), QString());
    EXPECT_EQ(visibleTabs(), QStringList{kExit});
    EXPECT_EQ(activeTab(), kExit);
    EXPECT_EQ(window->model()->currentUser().id, 0);
    EXPECT_TRUE(window->model()->importTimer().isActive()) << "no logout ran";
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(MainWindow, LogoutClosesTheConnectionAndDropsOpenReceipts)
{
    start();
    login("2");
    execute("insert into TBL_CHECK (ID, STATE_CHECK) values (900001, 2)"); // held: stays
    {
        mdData->Tr.ensureStarted();
        // The open receipt (state 1) is written through the window's own connection and
        // transaction, the one that logout closes.
        fb::Statement open(mdData->DB, mdData->Tr, "insert into TBL_CHECK (ID, STATE_CHECK) values (900002, 1)");
        open.execute();
        mdData->Tr.commitRetaining();
    }
    // Logout clears the user panel, closes the connection and stops the import timer.
    window->sPageControl1->setCurrentIndex(0);
    EXPECT_FALSE(mdData->isConnected());
    EXPECT_EQ(window->statusPanelText(2), QString());
    EXPECT_FALSE(window->model()->importTimer().isActive());

    login("2");
    ASSERT_TRUE(mdData->isConnected());
    fb::Statement count(mdData->DB, mdData->Tr, "select count(*) from TBL_CHECK where ID in (900001, 900002)");
    // Only the held receipt 900001 survives logout; the open one is gone.
    EXPECT_EQ(count.executeScalar().toInt(), 1);
}

TEST_F(MainWindow, EscEmptiesThePasswordAndDigitsAppend)
{
    start();
    // Digit buttons append to the password: 4 then 2 give "42"; Escape then empties it.
    window->digitButtons[4]->click();
    window->digitButtons[2]->click();
    EXPECT_EQ(window->edtPassword->text(), QStringLiteral("42"));
    QTest::keyClick(window->edtPassword, Qt::Key_Escape);
    EXPECT_EQ(window->edtPassword->text(), QString());
}

TEST_F(MainWindow, LeavingTheInvoiceAsksAndCancelKeepsIt)
{
    start();
    login("1");
    window->switchToTab(tabs::Tab::Naklad);
    ASSERT_EQ(activeTab(), QStringLiteral("Накладная"));
    EXPECT_TRUE(window->isTabVisible(tabs::Tab::Naklad));

    // Each scripted answer is consumed by one question dialog: Cancel makes the change hook refuse
    // the switch, Save lets it through, and the recorded list shows the dialog twice.
    dialogs.script({{}, TfrmNakladQuestion::kCancel});
    EXPECT_FALSE(window->sPageControl1Changing());
    dialogs.script({{}, TfrmNakladQuestion::kSave});
    EXPECT_TRUE(window->sPageControl1Changing());
    EXPECT_EQ(dialogs.dialogs, (QStringList{"frmNakladQuestion", "frmNakladQuestion"}));

    // A click on another tab asks; "Продолжить работу с накладной" keeps the invoice.
    dialogs.script({{}, TfrmNakladQuestion::kCancel});
    QTabBar *bar = window->sPageControl1->tabBar();
    // Shown so the tab bar has real tab rectangles for the mouse click.
    window->show();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(tabs::Tab::Assortiment)).center());
    EXPECT_EQ(activeTab(), QStringLiteral("Накладная"));
    // Reserve lets the switch happen and hides the invoice tab.
    dialogs.script({{}, TfrmNakladQuestion::kReserve});
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(tabs::Tab::Assortiment)).center());
    EXPECT_EQ(activeTab(), kStock);
    EXPECT_FALSE(window->isTabVisible(tabs::Tab::Naklad));
}

TEST(NakladQuestion, TextsAndEscIsCancel)
{
    TfrmNakladQuestion question;
    EXPECT_EQ(question.windowTitle(), QStringLiteral("Вопрос"));
    EXPECT_EQ(question.lblQuestion->text(), QStringLiteral("Накладная не сохранена.\r\nЧто делать?"));
    EXPECT_EQ(question.btnSave->text(), QStringLiteral("Сохранить / Провести накладную"));
    EXPECT_EQ(question.btnReserved->text(), QStringLiteral("Зарезервировать товар"));
    EXPECT_EQ(question.btnCanel->text(), QStringLiteral("Продолжить работу с накладной"));
    // exec blocks, so Escape is sent from the event loop once the dialog runs; Escape ends it with
    // kCancel.
    QTimer::singleShot(0, &question, [&question] { QTest::keyClick(&question, Qt::Key_Escape); });
    EXPECT_EQ(question.exec(), TfrmNakladQuestion::kCancel);
}

}

namespace {

class MainTimer : public DeskStart
{};

TEST_F(MainTimer, StartsKvironSyncOnlyWhenAutoExchangeIsOn)
{
    sys::ScopedLauncherFake launcher;
    start();
    QFile sync(folder.filePath("KvironSync"));
    ASSERT_TRUE(sync.open(QIODevice::WriteOnly));
    sync.close();

    // With auto exchange off a tick starts nothing.
    window->TimerObmenTimer();
    EXPECT_TRUE(launcher.starts.isEmpty());
    frmConfig->cbStartObmen->setChecked(true);
    window->TimerObmenTimer();
    ASSERT_EQ(launcher.starts.size(), 1);
    // The program is launched by its full path with the test folder as working folder; the timer
    // then runs every 30000 ms and stays active.
    EXPECT_EQ(launcher.starts[0].program, folder.filePath("KvironSync"));
    EXPECT_EQ(launcher.starts[0].workingFolder, folder.path());
    EXPECT_EQ(window->TimerObmen->interval(), 30000);
    EXPECT_TRUE(window->TimerObmen->isActive());
}

TEST_F(MainTimer, HeldReceiptCountShowsOnTheReserveTab)
{
    start();
    window->TimerObmenTimer();
    EXPECT_TRUE(window->sPageControl1->tabIcon(int(tabs::Tab::Reservation)).isNull());
    // Committed before the next tick, after which the reserve tab gains an icon because a held
    // receipt exists.
    execute("insert into TBL_CHECK (ID, STATE_CHECK) values (900001, 2)");
    mdData->Tr.commitRetaining();
    window->TimerObmenTimer();
    EXPECT_FALSE(window->sPageControl1->tabIcon(int(tabs::Tab::Reservation)).isNull());
}

}

namespace {

class HotKeys : public DeskStart
{};

TEST_F(HotKeys, ModeKeysSwitchTabsOnlyAfterLogin)
{
    start();
    window->show();
    // Before the first login F2 in the password field is not consumed.
    QTest::keyClick(window->edtPassword, Qt::Key_F2);
    EXPECT_FALSE(window->model()->hotKeys().keyHandled()) << "no hot keys before the first login";
    login("1");
    ASSERT_EQ(activeTab(), QStringLiteral("Чек кассы"));
    QTest::keyClick(window->sPageControl1, Qt::Key_F2);
    EXPECT_TRUE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(activeTab(), QStringLiteral("Остатки"));
    // Shift+F1 returns to the receipt tab.
    QTest::keyClick(window->sPageControl1, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(activeTab(), QStringLiteral("Чек кассы"));
    // F12 without an open receipt is swallowed and does nothing.
    QTest::keyClick(window->sPageControl1, Qt::Key_F12);
    EXPECT_TRUE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(activeTab(), QStringLiteral("Чек кассы"));
    // After logout the keys are plain keys again.
    window->sPageControl1->setCurrentIndex(0);
    QTest::keyClick(window->edtPassword, Qt::Key_F2);
    EXPECT_FALSE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(activeTab(), QStringLiteral("Выход"));
}

TEST_F(HotKeys, StripShowsTheModeKeysOfVisibleTabs)
{
    start();
    login("2");
    QStringList cells;
    for (int i = 0; i < window->tcShortKeys->count(); ++i)
        cells << window->tcShortKeys->tabText(i);
    // For cashier "2" the strip has one cell per visible tab; the exit, held and reports tabs have
    // empty cells, the receipt and stock tabs show F1 and F2.
    EXPECT_EQ(cells, (QStringList{"", "F1", "F2", "", ""}));
}

}
