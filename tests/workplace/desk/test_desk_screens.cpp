// The cashier's screens as the program's start links them: the receipt's barcode
// search runs through the stock list, the stock list's events follow the login.
#include "tests/workplace/mainform/DeskStart.h"
#include "data/db/UData.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "data/grid/UEditTableProperties.h"
#include "platform/db/Attachment.h"
#include "tests/support/dbtest/TempDatabase.h"
#include "workplace/DeskScreens.h"
#include "workplace/UFormAssortiment.h"
#include "workplace/UFormCheck.h"
#include "workplace/UMainForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Every seeded row uses ID 9001, so the helpers below can find the stock line by that fixed id.
class DeskScreensTest : public DeskStart
{
protected:
    void seedStock()
    {
        // Builds one sellable stock line in dependency order: the incoming document header, then
        // the trade name and the manufacturer, then a line of 10 units with the barcode that the
        // scan types.
        execute("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (9001, '1', current_date)");
        execute("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (9001, 9001, 'Анальгин')");
        execute("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (9001, 9001, 'Завод')");
        execute("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_DISTR, "
                "PRICE_ROZN, FASOVKA, EAN13) values (9001, 9001, 9001, 9001, 10, 10, 100, 1, '4600000000015')");
    }
    double reservedOnStockLine()
    {
        // Opens a separate transaction on the program's own connection and commits it after
        // reading. This way the value is read fresh and not through the screens' transactions.
        fb::Transaction tr(window->data()->DB);
        fb::Statement st(window->data()->DB, tr, "select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001");
        const double value = st.executeScalar().toDouble();
        st.close();
        tr.commit();
        return value;
    }
    // Read from a connection of its own (the program's closes at logout).
    QVariant scalarOnOwnConnection(const QString &sql)
    {
        // A new attachment to the same database file, connected with default options apart from
        // the path.
        fb::Attachment db(dbtest::client());
        fb::ConnectOptions options;
        options.database = dbPath;
        db.connect(options);
        fb::Transaction tr(db);
        fb::Statement st(db, tr, sql);
        const QVariant value = st.executeScalar();
        st.close();
        tr.commit();
        return value;
    }
};

TEST_F(DeskScreensTest, ScanInTheReceiptFindsTheStockLineThroughTheStockList)
{
    // The cashier gets the rights to view and edit receipts and to pay through the register.
    // "4711" is the password typed at login.
    addUser(10, "Кассир", "4711", rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY}));
    seedStock();
    start();
    new TfrmEditTableProperties(window.get());
    // The screens are created only after seeding and start. The assertions check that the window's
    // Check and Assortiment tabs hold exactly these two forms.
    const DeskScreens screens = CreateDeskScreens(*window);
    ASSERT_NE(screens.check, nullptr);
    EXPECT_EQ(window->workForm(tabs::Tab::Check), screens.check);
    EXPECT_EQ(window->workForm(tabs::Tab::Assortiment), screens.assortiment);
    window->show();

    // Logging in as a user would, by typing the password and clicking the button. The login must
    // then land on the receipt tab and start the stock list's event listener with its direction
    // set to the receipt.
    QTest::keyClicks(window->edtPassword, "4711");
    window->btnEnter->click();
    ASSERT_EQ(activeTab(), "Чек кассы");
    EXPECT_TRUE(screens.assortiment->AssortimentEvents.isActive());
    EXPECT_EQ(screens.assortiment->cmbDirect->currentIndex(), int(TfrmAssortiment::DirCheck));

    auto *view = screens.check->DBGridEh1->view();
    view->setFocus();
    // The first key pressed in the grid opens the floating editor. The remaining twelve digits
    // complete "4600000000015", and Return submits it.
    QTest::keyClicks(view, "4");
    ASSERT_NE(screens.check->FloatingEdit, nullptr);
    QTest::keyClicks(screens.check->FloatingEdit, "600000000015");
    QTest::keyClick(screens.check->FloatingEdit, Qt::Key_Return);
    EXPECT_GT(screens.check->Tag, 0);
    EXPECT_DOUBLE_EQ(reservedOnStockLine(), 1);

    // Logout: the open receipt goes with the connection, the listener stops.
    window->sPageControl1->setCurrentIndex(int(tabs::Tab::Enter));
    EXPECT_EQ(activeTab(), "Выход");
    EXPECT_FALSE(screens.assortiment->AssortimentEvents.isActive());
    // Both screens stored their grid layouts for this workstation when hidden.
    EXPECT_EQ(scalarOnOwnConnection("select count(*) from TBL_GRID_PARAMS where GRID_NAME in "
                                    "('TfrmCheck_DBGridEh1', 'TfrmAssortiment_DBGridEh1')").toInt(), 2);
}

}
