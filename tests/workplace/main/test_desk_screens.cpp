// The cashier's screens as the program's start links them: the receipt's barcode
// search runs through the stock list, the stock list's events follow the login.
#include "tests/workplace/main/DeskStart.h"
#include "data/db/UData.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/stock/UFormAssortiment.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/main/UMainForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using DeskScreensTest = DeskStart;

TEST_F(DeskScreensTest, ScanInTheReceiptFindsTheStockLineThroughTheStockList)
{
    addUser(10, "Кассир", "4711", rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY}));
    seedStockLine();
    start();
    new TfrmEditTableProperties(window.get());
    const DeskScreens screens = desk::createScreens(*window);
    ASSERT_NE(screens.check, nullptr);
    EXPECT_EQ(window->workForm(tabs::Tab::Check), screens.check);
    EXPECT_EQ(window->workForm(tabs::Tab::Assortiment), screens.assortiment);
    window->show();

    QTest::keyClicks(window->edtPassword, "4711");
    window->btnEnter->click();
    ASSERT_EQ(activeTab(), "Чек кассы");
    EXPECT_TRUE(screens.assortiment->AssortimentEvents.isActive());
    EXPECT_EQ(screens.assortiment->cmbDirect->currentIndex(), int(TfrmAssortiment::DirCheck));

    auto *view = screens.check->DBGridEh1->view();
    view->setFocus();
    QTest::keyClicks(view, "4");
    ASSERT_NE(screens.check->FloatingEdit, nullptr);
    QTest::keyClicks(screens.check->FloatingEdit, "600000000015");
    QTest::keyClick(screens.check->FloatingEdit, Qt::Key_Return);
    EXPECT_GT(screens.check->Tag, 0);
    EXPECT_DOUBLE_EQ(scalarOf("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 1);

    // Logout: the open receipt goes with the connection, the listener stops.
    window->sPageControl1->setCurrentIndex(int(tabs::Tab::Enter));
    EXPECT_EQ(activeTab(), "Выход");
    EXPECT_FALSE(screens.assortiment->AssortimentEvents.isActive());
    // Both screens stored their grid layouts for this workstation when hidden.
    EXPECT_EQ(scalarOf("select count(*) from TBL_GRID_PARAMS where GRID_NAME in "
                       "('TfrmCheck_DBGridEh1', 'TfrmAssortiment_DBGridEh1')")
                  .toInt(),
              2);
}

}

namespace {

// A screen that keeps the cashier (a printed receipt not yet closed) stops the
// logout: the receipt tab comes back and the connection stays open.
TEST_F(DeskScreensTest, RefusedLogoutKeepsTheUserOnTheReceipt)
{
    addUser(10, "Кассир", "4711", rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY}));
    start();
    const DeskScreens screens = desk::createScreens(*window);
    bool keepWorking = true;
    TfrmMain::ScreenHooks hooks;
    hooks.confirmLogout = [&keepWorking] { return !keepWorking; };
    window->setScreenHooks(std::move(hooks));
    window->show();
    login("4711");
    ASSERT_EQ(activeTab(), "Чек кассы");

    window->sPageControl1->setCurrentIndex(int(tabs::Tab::Enter));
    EXPECT_EQ(activeTab(), "Чек кассы");
    EXPECT_TRUE(window->data()->isConnected());
    EXPECT_TRUE(screens.check->isVisible());

    keepWorking = false;
    window->sPageControl1->setCurrentIndex(int(tabs::Tab::Enter));
    EXPECT_EQ(activeTab(), "Выход");
    EXPECT_FALSE(window->data()->isConnected());
}

}
