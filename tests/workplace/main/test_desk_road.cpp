// The cashier's road through the real main window and its linked screens:
// real key events and clicks, the embedded database and the test register.
#include "tests/workplace/support/CloseFailures.h"
#include "tests/workplace/main/DeskStart.h"
#include "data/db/UData.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "data/net/TransferGuard.h"
#include "data/receipt/PrintedReceipt.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "platform/sys/LongTaskGuard.h"
#include "platform/sys/ProcessLauncher.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/stock/UFormAssortiment.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/config/UFormConfig.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using tabs::Tab;

class DeskRoad : public DeskStart
{
protected:
    // A cashier logged in on the real main window with its screens.
    void startDesk()
    {
        addUser(10, "Кассир", "4711", rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY}));
        seedStockLine();
        start();
        new TfrmEditTableProperties(window.get());
        screens = desk::createScreens(*window);
        ASSERT_NE(screens.check, nullptr);
        window->show();
        QTest::keyClicks(window->edtPassword, "4711");
        QTest::mouseClick(window->btnEnter, Qt::LeftButton);
        ASSERT_EQ(activeTab(), "Чек кассы");
    }
    // Scans the seeded barcode into the receipt grid; the open receipt's id.
    int openReceipt()
    {
        if (!scanSeededBarcode())
            return 0;
        EXPECT_GT(screens.check->Tag, 0);
        return screens.check->Tag;
    }
    // The seeded barcode typed into the receipt grid, then Enter.
    bool scanSeededBarcode()
    {
        auto *view = screens.check->DBGridEh1->view();
        view->setFocus();
        QTest::keyClicks(view, "4");
        EXPECT_NE(screens.check->FloatingEdit, nullptr);
        if (!screens.check->FloatingEdit)
            return false;
        QTest::keyClicks(screens.check->FloatingEdit, "600000000015");
        QTest::keyClick(screens.check->FloatingEdit, Qt::Key_Return);
        return true;
    }
    // A key pressed where the focus is, as the keyboard does.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target && target->window() == window.get() ? target : window->sPageControl1, key, modifiers);
    }
    void clickTab(Tab tab)
    {
        QTabBar *bar = window->sPageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(tab)).center());
    }
    int stateOf(int checkId) { return scalarOf(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(checkId)).toInt(); }
    int storedLayouts(const QString &grid) { return scalarOf(QStringLiteral("select count(*) from TBL_GRID_PARAMS where GRID_NAME = '%1'").arg(grid)).toInt(); }
    // The closing statement fails the given number of times (the register has printed by then).
    void failCloses(int times)
    {
        for (const QString &sql : closefailures::installStatements())
            execute(sql);
        scalarOf(closefailures::addFailures(times));
    }

    DeskScreens screens;
};

// ---- hot keys: every seeded key with a code, pressed with an open receipt ----

enum class Effect {
    ReceiptPaid,
    CashFocused,
    ReceiptTab,
    StockTab,
    PortionAsked,
    WindowClosed,
    ImportRun
};

struct HotKeyCase
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Tab from;
    Effect effect;
};
void PrintTo(const HotKeyCase &c, std::ostream *os) { *os << c.name; }

class SeededHotKeys : public DeskRoad, public ::testing::WithParamInterface<HotKeyCase>
{};

TEST_P(SeededHotKeys, ReachTheirActions)
{
    const HotKeyCase &c = GetParam();
    startDesk();
    int imports = 0;
    window->model()->importTimer().setRuns({[&imports] { ++imports; }, {}});
    const int id = openReceipt();
    ASSERT_GT(id, 0);
    if (c.from != Tab::Check)
        clickTab(c.from);
    ASSERT_EQ(window->activeTab(), c.from);

    press(c.key, c.modifiers);
    EXPECT_TRUE(window->model()->hotKeys().keyHandled());

    switch (c.effect) {
    case Effect::ReceiptPaid:
        EXPECT_EQ(window->activeTab(), Tab::Check);
        EXPECT_EQ(stateOf(id), 3);
        EXPECT_EQ(screens.check->Tag, 0);
        return;
    case Effect::CashFocused:
        EXPECT_EQ(window->activeTab(), Tab::Check);
        EXPECT_EQ(window->focusWidget(), screens.check->edtNal);
        break;
    case Effect::ReceiptTab: EXPECT_EQ(window->activeTab(), Tab::Check); break;
    case Effect::StockTab: EXPECT_EQ(window->activeTab(), Tab::Assortiment); break;
    case Effect::PortionAsked:
        ASSERT_EQ(messages.textQuestions.size(), 1);
        EXPECT_EQ(messages.textQuestions[0].caption, QStringLiteral("На какое количество можно будет расфасовать товар"));
        break;
    case Effect::WindowClosed: EXPECT_FALSE(window->isVisible()); return;
    case Effect::ImportRun: EXPECT_EQ(imports, 1); break;
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(stateOf(id), 1) << "the receipt stays open";
}

INSTANTIATE_TEST_SUITE_P(Seeded, SeededHotKeys,
                         ::testing::Values(HotKeyCase{"F12_Pay", Qt::Key_F12, {}, Tab::Assortiment, Effect::ReceiptPaid},
                                           HotKeyCase{"F5_Cash", Qt::Key_F5, {}, Tab::Assortiment, Effect::CashFocused},
                                           HotKeyCase{"CtrlO_PaymentsReport", Qt::Key_O, Qt::ControlModifier, Tab::Assortiment, Effect::ReceiptTab},
                                           HotKeyCase{"F9_PortionOnStock", Qt::Key_F9, {}, Tab::Assortiment, Effect::PortionAsked},
                                           HotKeyCase{"F1_ReceiptMode", Qt::Key_F1, {}, Tab::Assortiment, Effect::ReceiptTab},
                                           HotKeyCase{"F2_StockMode", Qt::Key_F2, {}, Tab::Check, Effect::StockTab},
                                           HotKeyCase{"AltX_Exit", Qt::Key_X, Qt::AltModifier, Tab::Check, Effect::WindowClosed},
                                           HotKeyCase{"CtrlI_Import", Qt::Key_I, Qt::ControlModifier, Tab::Check, Effect::ImportRun}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the receipt row's totals on the road ----

// Scanned twice, the stock tab shown and left, F12: the receipt row carries the totals
// of its lines after each scan and when closed.
TEST_F(DeskRoad, ReceiptRowCarriesItsTotalsFromTheScansToTheClose)
{
    startDesk();
    const int id = openReceipt();
    ASSERT_GT(id, 0);
    const auto totals = [this, id] {
        return scalarOf(QStringLiteral("select SUM_CHECK || ' ' || POSITIONS_IN_CHECK from TBL_CHECK where ID = %1").arg(id)).toString();
    };
    EXPECT_EQ(totals(), "100.00 1");
    ASSERT_TRUE(scanSeededBarcode());
    EXPECT_EQ(totals(), "200.00 1");
    clickTab(Tab::Assortiment);
    clickTab(Tab::Check);
    press(Qt::Key_F12);
    EXPECT_EQ(stateOf(id), 3);
    EXPECT_EQ(totals(), "200.00 1");
}

// ---- the login reads no stock ----

// The stock screen hidden behind the receipt reads nothing at the login; the
// connection's snapshot is filled then, so the first scan finds the line at once, and
// the stock tab's first show lists it with an empty search.
TEST_F(DeskRoad, LoginReadsNoStockListAndTheTabsShowListsIt)
{
    startDesk();
    const auto snapshotRows = [this] {
        fb::Transaction tr(window->data()->DB);
        fb::Statement count(window->data()->DB, tr, "select count(*) from TBL_ASSORTIMENT");
        const int rows = count.executeScalar().toInt();
        count.close();
        tr.commit();
        return rows;
    };
    EXPECT_EQ(snapshotRows(), 1);
    EXPECT_EQ(screens.assortiment->list().rowCount(), 0);

    ASSERT_TRUE(scanSeededBarcode());
    EXPECT_EQ(screens.check->SQLCheckLines.rowCount(), 1);

    clickTab(Tab::Assortiment);
    EXPECT_EQ(screens.assortiment->list().rowCount(), 1);
    EXPECT_GE(screens.assortiment->list().rowOfId(9001), 0);
    EXPECT_EQ(screens.assortiment->edtFindByName->text(), QString());
}

// ---- tab changes show and hide the screens ----

TEST_F(DeskRoad, EveryTabChangeShowsAndHidesItsScreen)
{
    startDesk();
    openReceipt();
    QTest::keyClicks(screens.check->edtNal, "200");
    ASSERT_EQ(storedLayouts("TfrmCheck_DBGridEh1"), 0);

    // Leaving the receipt stores its layout at once.
    clickTab(Tab::Assortiment);
    EXPECT_EQ(window->activeTab(), Tab::Assortiment);
    EXPECT_EQ(storedLayouts("TfrmCheck_DBGridEh1"), 1);
    EXPECT_FALSE(screens.check->isVisibleTo(window.get()));
    for (const QChar c : QStringLiteral("анальгин"))
        QTest::sendKeyEvent(QTest::Click, screens.assortiment->edtFindByName, Qt::Key_unknown, QString(c), Qt::NoModifier);
    ASSERT_FALSE(screens.assortiment->edtFindByName->text().isEmpty());

    // Coming back shows the receipt afresh: no cash left from before.
    clickTab(Tab::Check);
    EXPECT_EQ(screens.check->edtNal->text(), QString());
    EXPECT_EQ(storedLayouts("TfrmAssortiment_DBGridEh1"), 1);

    // A payment type chosen on the settings form shows on the next visit.
    ASSERT_EQ(screens.check->btnType2->text(), QString());
    const int cashless = frmConfig->cbPayType2->findText(QStringLiteral("Безналом"));
    ASSERT_GT(cashless, 0);
    frmConfig->cbPayType2->setCurrentIndex(cashless);
    clickTab(Tab::Assortiment);
    EXPECT_EQ(screens.assortiment->edtFindByName->text(), QString());
    clickTab(Tab::Check);
    EXPECT_EQ(screens.check->btnType2->text(), QStringLiteral("Безналом"));
}

TEST_F(DeskRoad, ExitStoresTheLayoutOfTheShownScreen)
{
    startDesk();
    clickTab(Tab::Assortiment);
    execute("delete from TBL_GRID_PARAMS");
    window->close(); // as "Выход" and "Завершить работу" do
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(storedLayouts("TfrmAssortiment_DBGridEh1"), 1);
}

// ---- the long-task guard ----

TEST_F(DeskRoad, NothingStartsWhileALongTaskRuns)
{
    sys::ScopedLauncherFake launcher;
    startDesk();
    const int id = openReceipt();
    QFile sync(folder.filePath("KvironSync"));
    ASSERT_TRUE(sync.open(QIODevice::WriteOnly));
    sync.close();
    frmConfig->cbStartObmen->setChecked(true);
    {
        const LongTaskGuard recount;
        clickTab(Tab::Enter); // logout
        EXPECT_EQ(window->activeTab(), Tab::Check);
        EXPECT_TRUE(window->data()->isConnected());
        clickTab(Tab::Assortiment); // tab change
        press(Qt::Key_F2);          // hot key
        EXPECT_EQ(window->activeTab(), Tab::Check);
        QTest::mouseClick(screens.check->btnPay, Qt::LeftButton); // the pay button
        press(Qt::Key_F12);
        EXPECT_EQ(stateOf(id), 1);
        window->close(); // exit
        EXPECT_TRUE(window->isVisible());
        window->TimerObmenTimer(); // timer
        EXPECT_TRUE(launcher.starts.isEmpty());
    }
    {
        const net::TransferGuard transfer;
        window->TimerObmenTimer();
        EXPECT_TRUE(launcher.starts.isEmpty());
        window->close();
        EXPECT_TRUE(window->isVisible());
    }
    window->TimerObmenTimer();
    EXPECT_EQ(launcher.starts.size(), 1);
    press(Qt::Key_F2);
    EXPECT_EQ(window->activeTab(), Tab::Assortiment);
}

// ---- a receipt printed but not closed ----

TEST_F(DeskRoad, ClosingAndUpdatingAskWhileAPrintedReceiptWaits)
{
    failCloses(2);
    startDesk();
    const int id = openReceipt();
    press(Qt::Key_F12);
    ASSERT_TRUE(screens.check->printedReceipt().hasEntry());
    ASSERT_EQ(stateOf(id), 1);
    clickTab(Tab::Assortiment);
    const qsizetype before = messages.shown.size();

    // "Завершить работу" asks as logout does; No keeps the receipt in front.
    messages.answer(ui::Button::No);
    press(Qt::Key_X, Qt::AltModifier);
    ASSERT_EQ(messages.shown.size(), before + 1);
    EXPECT_EQ(messages.shown.last().caption, QStringLiteral("Вопрос"));
    EXPECT_EQ(messages.shown.last().text, receipt::printedReceiptLogoutText(id));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->activeTab(), Tab::Check);

    // The update asks too, before anything is downloaded.
    messages.answer(ui::Button::No);
    frmConfig->btnUpdateClick();
    EXPECT_EQ(messages.shown.size(), before + 2);
    EXPECT_TRUE(service.requestsTo("/downloads/Zizudivezur/KvironDesk.zip").isEmpty());
    EXPECT_TRUE(screens.check->printedReceipt().hasEntry()) << "the receipt is still known as printed";

    // Yes lets the window close.
    messages.answer(ui::Button::Yes);
    window->close();
    EXPECT_FALSE(window->isVisible());
}

// ---- the handler guard ----

TEST_F(DeskRoad, AHandlerThatThrowsIsShownAndTheProgramGoesOn)
{
    startDesk();
    frmConfig->onBackupNow = [] { throw std::runtime_error("Сбой архивной копии"); };
    frmConfig->onEditPayTypes = [] { throw std::logic_error("Сбой списка оснований"); };
    frmConfig->btnBackupNow->click();
    frmConfig->sBitBtn1->click();
    ASSERT_GE(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[messages.shown.size() - 2].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages.shown[messages.shown.size() - 2].text, QStringLiteral("Сбой архивной копии"));
    EXPECT_EQ(messages.shown.last().text, QStringLiteral("Сбой списка оснований"));

    clickTab(Tab::Check);
    EXPECT_GT(openReceipt(), 0) << "the program goes on";
}

// ---- the connection lost ----

// The attachment is dropped from another connection (its monitoring row deleted)
// while the cashier works: the next scan shows one message, the login comes back,
// and the keys typed next go into the password.
TEST_F(DeskRoad, ALostConnectionShowsOneMessageAndTheLoginTakesTheKeys)
{
    startDesk();
    ASSERT_GT(openReceipt(), 0);
    const int connection = [this] {
        fb::Transaction tr(window->data()->DB);
        fb::Statement own(window->data()->DB, tr, QStringLiteral("select current_connection from RDB$DATABASE"));
        return own.executeScalar().toInt();
    }();
    execute(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = %1").arg(connection));
    const qsizetype before = messages.shown.size();

    ASSERT_TRUE(scanSeededBarcode());
    QCoreApplication::processEvents();

    ASSERT_EQ(messages.shown.size() - before, 1) << messages.texts().mid(before).join("|").toStdString();
    EXPECT_EQ(messages.shown.last().text, "Потеряна связь с базой данных. Войдите в программу снова.");
    EXPECT_EQ(activeTab(), "Выход");
    EXPECT_FALSE(window->data()->isConnected());

    ASSERT_EQ(QApplication::focusWidget(), window->edtPassword)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    QTest::keyClicks(QApplication::focusWidget(), "4711");
    EXPECT_EQ(window->edtPassword->text(), "4711");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(activeTab(), "Чек кассы") << messages.texts().mid(before).join("|").toStdString();
    EXPECT_GT(openReceipt(), 0);
}

}
