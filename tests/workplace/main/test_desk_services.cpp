// What the screens ask of each other, through the real main window and real key
// events: the receipt's scan, the pick direction, the recount and the hot keys.
#include "tests/workplace/main/DeskStart.h"
#include "data/stock/RecountJob.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/db/Dataset.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "workplace/inventory/UFormEndInventarization.h"
#include "workplace/inventory/UFormInventarization.h"
#include "data/db/UData.h"
#include "workplace/docs/UFormDocs.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskModel.h"
#include "workplace/naklad/UFormRashodNakl.h"
#include "workplace/naklad/UNakladQuestion.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/stock/UFormAssortiment.h"
#include "workplace/stock/UFormFindTovar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using desk::PickDirection;
using tabs::Tab;

class DeskServicesTest : public DeskStart
{
protected:
    // A user of the receipt, the invoice, the documents and the stock count, logged in.
    void startDesk()
    {
        using R = Right;
        addUser(10, "Заведующая", "4711",
                rightsOf({R::EN_CHECK_VIEW, R::EN_CHECK_EDIT, R::WITH_KKM_PAY, R::EN_NAKLAD_VIEW, R::EN_NAKLAD_EDIT, R::EN_PRIHOD_VIEW, R::EN_PRIHOD_EDIT,
                          R::EN_RASHOD_VIEW, R::EN_RASHOD_EDIT, R::EN_INVENTAR_VIEW, R::EN_INVENTAR_EDIT}));
        seedStockLine(); // 9001 "Анальгин", 4600000000015
        execute("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (9002, 9002, 'Бинт')");
        execute("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_DISTR, "
                "PRICE_ROZN, FASOVKA) values (9002, 9001, 9002, 9001, 5, 10, 30, 1)");
        start();
        new TfrmEditTableProperties(window.get());
        screens = desk::createScreens(*window);
        ASSERT_NE(screens.check, nullptr);
        window->show();
        QApplication::setActiveWindow(window.get());
        QTest::keyClicks(window->edtPassword, "4711");
        QTest::mouseClick(window->btnEnter, Qt::LeftButton);
        ASSERT_EQ(window->activeTab(), Tab::Check) << messages.texts().join("|").toStdString();
    }
    // Characters as the keyboard sends them (Cyrillic ones too).
    static void type(QWidget *widget, const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // A text typed into the receipt grid, then Enter, as a scanner or the cashier sends it.
    void typeIntoReceipt(const QString &text)
    {
        auto *view = screens.check->DBGridEh1->view();
        view->setFocus();
        type(view, text.left(1));
        ASSERT_NE(screens.check->FloatingEdit, nullptr);
        type(screens.check->FloatingEdit, text.mid(1));
        QTest::keyClick(screens.check->FloatingEdit, Qt::Key_Return);
    }
    void clickTab(Tab tab)
    {
        QTabBar *bar = window->sPageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(tab)).center());
        QApplication::processEvents();
    }
    // The receipt of one scanned pack, let go of and received by the invoice.
    int invoiceOfOnePack()
    {
        typeIntoReceipt(QStringLiteral("4600000000015"));
        const int id = screens.check->Tag;
        EXPECT_GT(id, 0);
        screens.check->Tag = 0;
        screens.check->TrCheck.commit();
        screens.rashodNaklad->receiveDocument(id);
        return id;
    }
    double reserved(int line) { return scalarOf(QStringLiteral("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = %1").arg(line)).toDouble(); }
    PickDirection direction() { return window->services().pickDirection.get(); }
    int combo() const { return screens.assortiment->cmbDirect->currentIndex(); }

    DeskScreens screens;
};

// The receipt asks for a stock line and gets it; the stock screen's search edit
// keeps what the cashier typed there.
TEST_F(DeskServicesTest, ScanWithReturnAddsTheLineAndLeavesTheStockSearchAlone)
{
    startDesk();
    clickTab(Tab::Assortiment);
    type(screens.assortiment->edtFindByName, QStringLiteral("йод"));
    clickTab(Tab::Check);
    const QString typed = screens.assortiment->edtFindByName->text();
    ASSERT_EQ(typed, QStringLiteral("йод"));

    typeIntoReceipt(QStringLiteral("4600000000015"));
    EXPECT_GT(screens.check->Tag, 0);
    EXPECT_DOUBLE_EQ(reserved(9001), 1);
    EXPECT_EQ(screens.assortiment->edtFindByName->text(), typed);

    // A name goes through the goods picker, which is offered the text.
    dialogs.script({[](QDialog &d) {
                        auto &picker = static_cast<TfrmFindTovar &>(d);
                        EXPECT_EQ(picker.edtFind->text(), QStringLiteral("бинт"));
                        const int row = picker.TblMemSelected.rowOfId(9002);
                        ASSERT_GE(row, 0);
                        const int column = picker.TblMemSelected.fieldIndex("SELECTEDQNT");
                        picker.TblMemSelected.setData(picker.TblMemSelected.index(row, column), 2.0);
                    },
                    std::nullopt});
    typeIntoReceipt(QStringLiteral("бинт"));
    EXPECT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmFindTovar")});
    EXPECT_DOUBLE_EQ(reserved(9002), 2);
    EXPECT_EQ(screens.assortiment->edtFindByName->text(), typed);
}

// The main window points the picks per tab; the stock screen's combo shows the
// direction, and the cashier's choice there is where its picks go.
TEST_F(DeskServicesTest, PickDirectionFollowsTheTabAndTheCombo)
{
    startDesk();
    EXPECT_EQ(direction(), PickDirection::Receipt);
    EXPECT_EQ(combo(), TfrmAssortiment::DirCheck);

    invoiceOfOnePack();
    ASSERT_EQ(window->activeTab(), Tab::Naklad);
    EXPECT_EQ(direction(), PickDirection::Invoice);
    EXPECT_EQ(combo(), TfrmAssortiment::DirRashodNaklad);

    // On the stock tab the direction stays until the cashier chooses another.
    window->switchToTab(Tab::Assortiment);
    ASSERT_EQ(window->activeTab(), Tab::Assortiment);
    EXPECT_EQ(direction(), PickDirection::Invoice);
    QTest::keyClick(screens.assortiment->cmbDirect, Qt::Key_Up);
    EXPECT_EQ(combo(), TfrmAssortiment::DirCheck);
    EXPECT_EQ(direction(), PickDirection::Receipt);
    ASSERT_EQ(screens.check->Tag, 0);
    screens.assortiment->DBGridEh1->view()->setFocus();
    QTest::keyClick(screens.assortiment->DBGridEh1->view(), Qt::Key_Return);
    EXPECT_GT(screens.check->Tag, 0) << "the pick went to the receipt";

    QTest::keyClick(screens.assortiment->cmbDirect, Qt::Key_End);
    EXPECT_EQ(direction(), PickDirection::PrintList);
    screens.assortiment->DBGridEh1->view()->setFocus();
    QTest::keyClick(screens.assortiment->DBGridEh1->view(), Qt::Key_Return);
    EXPECT_EQ(scalarOf("select count(*) from TBL_NAMES_TO_PRINT").toInt(), 1);

    clickTab(Tab::Check);
    EXPECT_EQ(direction(), PickDirection::Receipt);
    EXPECT_EQ(combo(), TfrmAssortiment::DirCheck);
}

// The documents, the invoice and the stock count ask the one recount; each request
// runs the recount with its snapshot rebuild.
TEST_F(DeskServicesTest, DocumentsInvoiceAndStockCountAskForOneRecount)
{
    execute("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME) values (3, '3', current_date, 'Бета')");
    execute("insert into TBL_INVENTARIZATION_LIST (ID, TYPE_LIST_TOVARS) values (5, 1)");
    execute("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR, REAL_BALANCE) select ID, QNT from TBL_PRIHOD_DOC_LINES");
    scalarOf("select gen_id(CUR_INVENTARIZATION, 5) from RDB$DATABASE");
    startDesk();
    int requests = 0;
    int rebuilds = 0;
    stock::RecountJob &recount = *window->services().recount;
    QObject::connect(&recount, &stock::RecountJob::started, [&requests] { ++requests; });
    recount.setSnapshotFill([fill = recount.snapshotFill(), &rebuilds] {
        ++rebuilds;
        fill();
    });

    struct Case
    {
        const char *name;
        std::function<void()> run;
        std::function<void()> seen;
    };
    const Case cases[] = {
        {"an incoming document deleted",
         [this] {
             clickTab(Tab::Docs);
             TfrmDocs *docs = screens.docs;
             const int row = docs->SQLPrihodDocs.find(QStringLiteral("ID"), 3);
             ASSERT_GE(row, 0);
             docs->DBGridEhPrihodDocs->setCurrentRow(row);
             messages.answer(ui::Button::Yes); // "Подтверждение"
             docs->findChild<QAction *>(QStringLiteral("N1"))->trigger();
         },
         [this] { EXPECT_EQ(scalarOf("select count(*) from TBL_PRIHOD_DOC where ID = 3").toInt(), 0); }},
        {"the invoice held by its button",
         [this] {
             clickTab(Tab::Check);
             invoiceOfOnePack();
             QTest::mouseClick(screens.rashodNaklad->btnReserved, Qt::LeftButton);
         },
         [this] { EXPECT_EQ(scalarOf("select count(*) from TBL_CHECK where STATE_CHECK = 2").toInt(), 1); }},
        {"the invoice held on leaving its tab",
         [this] {
             window->switchToTab(Tab::Check);
             invoiceOfOnePack();
             dialogs.script({{}, TfrmNakladQuestion::kReserve});
             clickTab(Tab::Assortiment);
         },
         [this] {
             EXPECT_EQ(dialogs.dialogs.last(), QStringLiteral("frmNakladQuestion"));
             EXPECT_EQ(scalarOf("select count(*) from TBL_CHECK where STATE_CHECK = 2").toInt(), 2);
         }},
        {"the stock count closed",
         [this] {
             clickTab(Tab::Inventarization);
             dialogs.accept([](QDialog &d) { static_cast<TfrmEndInventarization &>(d).sBitBtn1->click(); });
             QTest::mouseClick(screens.inventarization->btnEndInv, Qt::LeftButton);
         },
         [this] { EXPECT_EQ(screens.inventarization->Tag, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int requestsBefore = requests;
        const int rebuildsBefore = rebuilds;
        c.run();
        c.seen();
        EXPECT_EQ(requests - requestsBefore, 1);
        EXPECT_EQ(rebuilds - rebuildsBefore, 1);
    }
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Удалить документ?")});
}

// Every action of the hot-key list is bound by a screen once the user is in, and
// its key runs the action's binding.
TEST_F(DeskServicesTest, EveryListedHotKeyActionIsBoundAfterLogin)
{
    startDesk();
    QStringList names;
    {
        fb::Transaction tr(window->data()->DB);
        fb::Statement list(window->data()->DB, tr, QStringLiteral("select NAME_ACTION from TBL_SHORT_KEYS"));
        list.execute();
        while (list.next())
            names << list.value(0).toString();
    }
    names << QStringLiteral("Удалить все строки чека"); // listed with no seeded row
    ASSERT_GE(names.size(), 17);
    for (const QString &name : names)
        EXPECT_TRUE(window->actions().isBound(name)) << name.toStdString();

    // F12 ("Провести чек") runs the binding put first.
    int runs = 0;
    window->actions().bindFirst(QStringLiteral("Провести чек"), {{}, [&runs] { ++runs; }});
    screens.check->DBGridEh1->view()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    EXPECT_TRUE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(runs, 1);
    // F2 ("Режим \"Остатки\"") runs the main window's own binding.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(window->activeTab(), Tab::Assortiment);
}

}
