// The documents journal on its tab of the real main window: stored settings,
// layouts, print menus, the itemised receipt, the lines panels, the goods picker of
// the replacement dialog and order edits kept over page and tab changes.
#include "tests/workplace/main/DeskStart.h"
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/ReturnRecovery.h"
#include "data/settings/SettingsStore.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "platform/report/Report.h"
#include "tests/common/TestEnv.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/stock/UFormAssortiment.h"
#include "workplace/config/UFormConfig.h"
#include "workplace/stock/UFormFindTovar.h"
#include "workplace/main/UMainForm.h"
#include "workplace/config/FileNameEdit.h"
#include "workplace/docs/LinesPanel.h"
#include "workplace/docs/UFormDocs.h"
#include "workplace/docs/UFormSelPosToChange.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

using tabs::Tab;

// Runs the external pdftotext tool with -layout, writing to standard output ("-"), and waits up to
// 30 seconds. If the tool is missing or too slow the result is an empty string, so every contains
// check on it fails.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Separators are left out so the comparisons see only the visible entry captions, in menu order.
QStringList captions(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

class DocsDesk : public DeskStart
{
protected:
    void SetUp() override
    {
        DeskStart::SetUp();
        // User 10 may view and edit incoming and outgoing documents but only view receipts, which
        // is enough for the Docs tab to appear after login.
        addUser(10, "Петрова", "4711",
                rightsOf({Right::EN_PRIHOD_VIEW, Right::EN_PRIHOD_EDIT, Right::EN_RASHOD_VIEW, Right::EN_RASHOD_EDIT, Right::EN_CHECK_VIEW}));
        seedStockLine(); // 9001 "Анальгин"
        start();         // the users are added at the start
        // After start the journal has incoming documents 1 (Альфа) and 3 (Бета). Only document 1
        // has a line: 10 units of "Но-шпа" at a retail price of 100. Receipt 500 of user 10 sells
        // 2 of them, so its SUM_CHECK is 200, and ends in STATE_CHECK 3.
        for (const char *sql : {"insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (2, 2, 'Но-шпа')",
                                "insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME) values (1, '1', current_date, 'Альфа')",
                                "insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME) values (3, '3', current_date, 'Бета')",
                                "insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN, FASOVKA) "
                                "values (11, 1, 2, 10, 10, 100, 1)",
                                // One statement: an open receipt of a connection goes with that connection.
                                "execute block as begin "
                                "insert into TBL_CHECK (ID, USER_ID, TYPE_PAY) values (500, 10, 1); "
                                "insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, DISCOUNT_PROC) "
                                "values (500, 11, 100, 2, 0); "
                                "update TBL_CHECK set STATE_CHECK = 3, SUM_CHECK = 200 where ID = 500; end"})
            execute(QString::fromUtf8(sql));
        new TfrmEditTableProperties(window.get());
        screens = desk::createScreens(*window);
        ASSERT_NE(screens.docs, nullptr);
        window->show();
        // A fixed size gives the tab bars real geometry, so the clicks at tab centres hit the
        // intended tabs.
        window->resize(1024, 700);
    }
    void enter()
    {
        login("4711");
        // On failure the message lists the visible tabs and every shown message, which shows why
        // the Docs tab stayed hidden.
        ASSERT_TRUE(window->isTabVisible(Tab::Docs)) << visibleTabs().join(",").toStdString() << messages.texts().join("\n").toStdString();
    }
    void clickTab(Tab tab)
    {
        QTabBar *bar = window->sPageControl1->tabBar();
        // Clicks the tab the way a user does, not with setCurrentIndex. Processing events
        // afterwards lets the show and hide handlers run before the test asserts.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(tab)).center());
        QApplication::processEvents();
    }
    void clickPage(QWidget *page)
    {
        QTabBar *bar = docs()->sPageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(docs()->sPageControl1->indexOf(page)).center());
        QApplication::processEvents();
    }
    TfrmDocs *docs() const { return screens.docs; }
    SettingsStore &settings() { return *window->settingsStore(); }
    QString setting(const char *section, const char *key)
    {
        // The section is the prefix plus the computer name. In these tests "Rashod_" therefore
        // reads section "Rashod_KASSA1". "-" comes back when the key is absent.
        return settings().GetParam(QString::fromUtf8(section) + window->ComputerName, QString::fromUtf8(key), QStringLiteral("-"));
    }
    // Index 1 of the splitter's sizes is the lower pane, the lines panel.
    int panelHeight(QSplitter *splitter) { return splitter->sizes().at(1); }

    DeskScreens screens;
};

TEST_F(DocsDesk, StoredChoicesAndHeightsAreReadOnShowAndWrittenOnHide)
{
    const QString prihod = QStringLiteral("Prihod_KASSA1"), rashod = QStringLiteral("Rashod_KASSA1");
    settings().SetParam(prihod, QStringLiteral("Выбранный поставщик"), QStringLiteral("Бета"));
    settings().SetParam(prihod, QStringLiteral("Высота списка товаров"), QStringLiteral("300"));
    settings().SetParam(rashod, QStringLiteral("Выбранный пользователь"), QStringLiteral("10"));
    // "много" is not a number, so the outgoing panel must fall back to its default height.
    settings().SetParam(rashod, QStringLiteral("Высота списка товаров"), QStringLiteral("много"));
    enter();
    clickTab(Tab::Docs);
    ASSERT_EQ(window->activeTab(), Tab::Docs);
    EXPECT_EQ(docs()->edtPrihodDistribList->currentText(), QStringLiteral("Бета"));
    // The stored supplier Бета filters the list down to document 3, the only one of Бета dated
    // today.
    EXPECT_EQ(docs()->SQLPrihodDocs.rowCount(), 1);
    EXPECT_EQ(docs()->prihodLines->rememberedHeight(), 300);
    EXPECT_EQ(docs()->rashodLines->rememberedHeight(), 250); // not a number: the default
    EXPECT_EQ(docs()->edtUserList->currentData().toInt(), 10);
    EXPECT_EQ(docs()->edtTypePay->currentData().toInt(), -1);

    clickPage(docs()->tsRashodDocs);
    ASSERT_EQ(docs()->SQLRashodDocs.rowCount(), 1); // receipt 500 of user 10
    // Selects the entry whose item data is -1. Leaving the tab must then store it as "-1",
    // replacing the 10 read on show.
    docs()->edtUserList->setCurrentIndex(docs()->edtUserList->findData(-1));
    docs()->rashodLines->setRememberedHeight(320);
    // Leaving Docs for another tab is what writes the choices and heights back to the settings.
    clickTab(Tab::Otch);
    EXPECT_EQ(setting("Rashod_", "Выбранный пользователь"), QStringLiteral("-1"));
    EXPECT_EQ(setting("Rashod_", "Высота списка товаров"), QStringLiteral("320"));
    EXPECT_EQ(setting("Prihod_", "Выбранный поставщик"), QStringLiteral("Бета"));

    // A stored supplier that no longer exists selects the first row.
    settings().SetParam(prihod, QStringLiteral("Выбранный поставщик"), QStringLiteral("Гамма"));
    // Showing the tab again reads the settings anew. The missing "Гамма" falls back to row 0,
    // "<Все поставщики>". The outgoing height keeps the 320 written at the last hide.
    clickTab(Tab::Docs);
    EXPECT_EQ(docs()->edtPrihodDistribList->currentIndex(), 0);
    EXPECT_EQ(docs()->edtPrihodDistribList->currentText(), QStringLiteral("<Все поставщики>"));
    EXPECT_EQ(docs()->rashodLines->rememberedHeight(), 320);
}

TEST_F(DocsDesk, GridLayoutsAreStoredOnLeavingTheTab)
{
    enter();
    clickTab(Tab::Docs);
    // Works by column index, which the later visibility check reuses after the stored layout is
    // applied again.
    const int hidden = docs()->DBGridEhPrihodDocs->columnOfField(QStringLiteral("DISTRIB_NAME"));
    docs()->DBGridEhPrihodDocs->setColumnVisible(hidden, false);
    clickTab(Tab::Otch);
    // Leaving the tab stores four TfrmDocs grid layouts under computer name KASSA1.
    EXPECT_EQ(scalarOf("select count(*) from TBL_GRID_PARAMS where COMP_NAME = 'KASSA1' and GRID_NAME starting with 'TfrmDocs_'").toInt(), 4);
    // The column is shown again in memory only. Coming back to the tab applies the stored layout,
    // so the column is hidden once more.
    docs()->DBGridEhPrihodDocs->setColumnVisible(hidden, true);
    clickTab(Tab::Docs);
    EXPECT_FALSE(docs()->DBGridEhPrihodDocs->isColumnVisible(hidden));
    // The grid's configuration menu must have at least one entry once the tab has been shown.
    EXPECT_FALSE(captions(docs()->mnuConfigPrihodDocs).isEmpty());
}

class DocsTemplates : public DocsDesk
{
protected:
    // Copies one fixture template under two names into Forms of the test folder. One name is used
    // for the itemised receipt and the other for the outgoing print menu.
    void SetUp() override
    {
        DocsDesk::SetUp();
        // The default templates folder: the program folder's "Forms".
        templates = QDir(folder.path()).filePath(QStringLiteral("Forms"));
        ASSERT_TRUE(QDir().mkpath(templates));
        const QString itemised = testenv::fixture(QStringLiteral("workplace")) + QStringLiteral("/itemised_receipt.fr3");
        for (const char *name : {"КвиронУчет_Документы_Расходные_Чек.fr3", "товарный.fr3"})
            ASSERT_TRUE(QFile::copy(itemised, QDir(templates).filePath(QString::fromUtf8(name))));
    }
    // The login reads the settings form anew: the template settings come after it.
    void enterWithTemplates()
    {
        enter();
        // Points the settings form at the copied folder and names the itemised template. It also
        // turns on its preview and fills the organisation name and INN that the printed receipt
        // header shows.
        frmConfig->edtDirForms->setText(templates);
        frmConfig->edtFormTorgCheck->setText(QStringLiteral("товарный.fr3"));
        frmConfig->cbPreviewTovCheck->setChecked(true);
        frmConfig->edtNameOrg->setText(QStringLiteral("Аптека Здоровье"));
        frmConfig->edtINN->setText(QStringLiteral("7701234567"));
    }
    QString exported(const char *name)
    {
        const QString pdf = QDir(folder.path()).filePath(QString::fromUtf8(name));
        // Exports whatever report frxCheck last prepared and prints its last error if the export
        // fails. The text extracted from the PDF is returned for the contains checks.
        EXPECT_TRUE(docs()->frxCheck->exportTo(report::ExportFormat::Pdf, pdf)) << docs()->frxCheck->lastError().toStdString();
        return pdfText(pdf);
    }
    QString templates;
};

TEST_F(DocsTemplates, PrintMenusAndTheItemisedReceiptSeeTheCurrentDocument)
{
    enterWithTemplates();
    clickTab(Tab::Docs);
    EXPECT_EQ(captions(docs()->mnuPrintPrihod), QStringList{QStringLiteral("Оформить отчет")});
    // The outgoing menu has the entry "Чек" before "Оформить отчет", while the incoming menu has
    // only "Оформить отчет".
    EXPECT_EQ(captions(docs()->mnuPrintRashod), (QStringList{QStringLiteral("Чек"), QStringLiteral("Оформить отчет")}));
    // The outgoing page and both order pages share one menu.
    EXPECT_EQ(docs()->btnPrintRashod->menu(), docs()->mnuPrintRashod);
    EXPECT_EQ(docs()->btnPrintInOrder->menu(), docs()->mnuPrintRashod);
    EXPECT_EQ(docs()->btnPrintOutOrder->menu(), docs()->mnuPrintRashod);

    clickPage(docs()->tsRashodDocs);
    ASSERT_EQ(docs()->SQLRashodDocs.rowCount(), 1);
    // The itemised receipt is opened for the selected receipt 500, and with preview on it shows
    // exactly one dialog.
    QTest::mouseClick(docs()->sSpeedButton1, Qt::LeftButton);
    EXPECT_EQ(dialogs.dialogs.size(), 1) << messages.texts().join("\n").toStdString(); // the preview
    QString text = exported("itemised.pdf");
    // Each part must appear in the exported text: the organisation name joined with its INN,
    // receipt number 500, the goods name, the total 200,00 (2 units × 100), and the seller taken
    // from user 10.
    for (const QString &part : {QStringLiteral("Аптека Здоровье, ИНН 7701234567"), QStringLiteral("Товарный чек № 500"), QStringLiteral("Но-шпа"),
                                QStringLiteral("Итого: 200,00"), QStringLiteral("Фармацевт: Петрова")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();

    // A template of the print menu runs in the same report with the same data.
    docs()->mnuPrintRashod->actions().first()->trigger();
    EXPECT_EQ(dialogs.dialogs.size(), 2);
    EXPECT_TRUE(docs()->frxCheck->datasetNames().contains(QStringLiteral("Расходные документы")));
    text = exported("menu.pdf");
    EXPECT_TRUE(text.contains(QStringLiteral("Товарный чек № 500"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Фармацевт: Петрова"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Но-шпа"))) << text.toStdString();
}

TEST_F(DocsDesk, LinesPanelsExpandOnReleaseAndCollapseWithTheirCloseButton)
{
    enter();
    clickTab(Tab::Docs);
    LinesPanel *lines = docs()->prihodLines;
    QTabBar *bar = docs()->spgPrihodTovars->tabBar();
    // The close button sits on the right side of the panel's only tab. It must be hidden while the
    // panel is collapsed and visible while it is expanded.
    QWidget *close = bar->tabButton(0, QTabBar::RightSide);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(lines->isCollapsed());
    EXPECT_FALSE(close->isVisible());
    // The lower pane may exceed the panel's collapsed height by up to 8 pixels, to allow for the
    // splitter's own margins.
    EXPECT_LE(panelHeight(docs()->sSplitterPrihod), lines->collapsedHeight() + 8);

    // A left click on the tab expands the panel to 250, the default height, since no height was
    // stored for it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_FALSE(lines->isCollapsed());
    EXPECT_TRUE(close->isVisible());
    EXPECT_TRUE(docs()->DBGridEhPrihodTovars->isVisible());
    EXPECT_EQ(panelHeight(docs()->sSplitterPrihod), 250);

    // A right click does nothing; the close button collapses.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(lines->isCollapsed());
    EXPECT_FALSE(close->isVisible());
    QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(0).center());
    EXPECT_TRUE(lines->isCollapsed());

    // Dragging the splitter up makes the new height the remembered one.
    QSplitterHandle *handle = docs()->sSplitterPrihod->handle(1);
    const QPoint from = handle->rect().center();
    // Press at the handle's centre, a move 180 pixels up carrying the held left button, then
    // release at the moved point. The move is sent as an explicit event so that the handle
    // receives a drag with the button down.
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from.x(), from.y() - 180), handle->mapToGlobal(QPointF(from.x(), from.y() - 180)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(from.x(), from.y() - 180));
    EXPECT_FALSE(lines->isCollapsed());
    EXPECT_TRUE(close->isVisible());
    // Dragging 180 pixels up from the collapsed height leaves well over 150. The panel counts as
    // expanded, and the remembered height equals the pane's actual size.
    EXPECT_GT(lines->rememberedHeight(), 150);
    EXPECT_EQ(lines->rememberedHeight(), panelHeight(docs()->sSplitterPrihod));
}

TEST_F(DocsDesk, ReplacementPickedWithTheGoodsPickerBeforeTheDeletion)
{
    enter();
    clickTab(Tab::Docs);
    const int row = docs()->SQLPrihodDocs.find(QStringLiteral("ID"), 1);
    ASSERT_GE(row, 0);
    docs()->DBGridEhPrihodDocs->setCurrentRow(row);
    messages.answer(ui::Button::Yes); // "Подтверждение"
    dialogs.script({[this](QDialog &dialog) {
                        auto &change = static_cast<TfrmPosToChangeToDelete &>(dialog);
                        ASSERT_EQ(change.DBGridEh1->rowCount(), 1);
                        // The picker is offered the stock screen's list; 9001 is chosen.
                        dialogs.accept([](QDialog &picker) {
                            auto &find = static_cast<TfrmFindTovar &>(picker);
                            find.SelectedStockLineId = 9001;
                            find.SelectedQuantity = 1;
                        });
                        auto *pick = change.DBGridEh1->cellWidget(0, 6)->findChild<QToolButton *>("btnPickReplacement");
                        ASSERT_NE(pick, nullptr);
                        QTest::mouseClick(pick, Qt::LeftButton);
                        // Picking fills column 8 with the stock line id and column 6 with that
                        // line's trade name.
                        EXPECT_EQ(change.DBGridEh1->item(0, 8)->text(), QStringLiteral("9001"));
                        EXPECT_EQ(change.DBGridEh1->item(0, 6)->text(), QStringLiteral("Анальгин"));
                        change.sBitBtn1->click();
                    },
                    std::nullopt});
    // The whole deletion runs from the menu handler: the confirmation question, then the
    // replacement dialog, which opens the picker.
    docs()->N1Click();
    EXPECT_EQ(dialogs.dialogs, (QStringList{QStringLiteral("frmPosToChangeToDelete"), QStringLiteral("frmFindTovar")}));
    EXPECT_EQ(scalarOf("select count(*) from TBL_PRIHOD_DOC where ID = 1").toInt(), 0);
    EXPECT_EQ(scalarOf("select PRIHOD_DOC_TOVAR from TBL_CHECK_LINES where CHECK_ID = 500").toInt(), 9001);
    // The stock screen searched the sold price.
    EXPECT_EQ(screens.assortiment->edtFindByName->text(), QStringLiteral("100,00"));
}

// An order typed into a cell and not yet posted is written when the page changes
// and when the tab is left.
TEST_F(DocsDesk, PendingOrderEditsArePostedOnPageChangeAndHide)
{
    enter();
    clickTab(Tab::Docs);
    // Both order pages get one new row with a basis typed into the editor but not posted. The
    // incoming order is left by switching page and the outgoing one by leaving the tab, so both
    // posting paths are exercised.
    for (QWidget *page : {docs()->tsInOrder, docs()->tsOutOrder}) {
        clickPage(page);
        const bool in = page == docs()->tsInOrder;
        grid::DataGrid *grid = in ? docs()->DBGridEh1 : docs()->DBGridEh2;
        page->findChild<QPushButton *>(in ? "btnAddInOrder" : "btnAddOutOrder")->click();
        QAbstractItemView *view = grid->view();
        const QModelIndex cell = view->model()->index(0, grid->columnOfField(QStringLiteral("OSNOVANIE")));
        view->setCurrentIndex(cell);
        // Opens the cell editor and only sets its text. Without the post on page change or on
        // hide, the text would stay in the editor and never reach the table.
        view->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->setText(in ? QStringLiteral("Размен") : QStringLiteral("Инкассация"));
        if (in)
            clickPage(docs()->tsPrihodDocs);
        else
            clickTab(Tab::Otch);
    }
    EXPECT_EQ(scalarOf("select OSNOVANIE from TBL_IN_KKM_ORDER").toString(), QStringLiteral("Размен"));
    EXPECT_EQ(scalarOf("select OSNOVANIE from TBL_OUT_KKM_ORDER").toString(), QStringLiteral("Инкассация"));
}


// A return a killed program printed (or only started) is taken up at the next login.
TEST_F(DocsDesk, InterruptedReturnIsTakenUpAtLogin)
{
    // One login round: the journal state written beforehand, the answer queued for a question, the
    // STATE_CHECK expected for receipt 500 afterwards, and a message that must be among the shown
    // ones.
    struct Case
    {
        PrintedJournal::State state;
        ui::Button answer;
        int stateAfter;
        QString shown;
    };
    CloseValues receipt;
    receipt.checkId = 500;
    receipt.sum = 20000;
    receipt.payType = 1;
    // A printed return is finished without asking and reports it (state 4). A started return asks;
    // No leaves the receipt at 3, and Yes finishes it (state 4).
    const Case cases[] = {{PrintedJournal::State::Printed, ui::Button::No, 4, receipt::returnRecoveredText(receipt)},
                          {PrintedJournal::State::Started, ui::Button::No, 3, receipt::returnQuestionText(receipt, 0)},
                          {PrintedJournal::State::Started, ui::Button::Yes, 4, receipt::returnQuestionText(receipt, 0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // Each round starts from receipt 500 at state 3 with no state-2 rows. A finished return
        // leaves exactly one state-2 row, which the next round must not count.
        execute("update TBL_CHECK set STATE_CHECK = 3 where ID = 500");
        execute("delete from TBL_CHECK where STATE_CHECK = 2");
        // The journal file's path is derived from the database path, the same one the login looks
        // at.
        PrintedJournal journal(PrintedJournal::returnPathFor(dbPath));
        ASSERT_TRUE(journal.write({c.state, dbPath, receipt, {}}));
        messages.shown.clear();
        // Only a started return asks a question, so an answer is queued only for those cases.
        if (c.state == PrintedJournal::State::Started)
            messages.answer(c.answer);
        enter();
        EXPECT_TRUE(messages.texts().contains(c.shown)) << messages.texts().join("|").toStdString();
        EXPECT_EQ(scalarOf("select STATE_CHECK from TBL_CHECK where ID = 500").toInt(), c.stateAfter);
        EXPECT_EQ(scalarOf("select count(*) from TBL_CHECK where STATE_CHECK = 2").toInt(), c.stateAfter == 4 ? 1 : 0);
        // Whatever the outcome, the login removes the journal.
        EXPECT_FALSE(journal.read().has_value());
        window->sPageControl1->setCurrentIndex(int(Tab::Enter)); // logout
        QApplication::processEvents();
    }
}

}
