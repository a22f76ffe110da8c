// The outgoing invoice through the real main window: a receipt made on the
// receipt screen, let go as its hand-off does, received by the invoice screen.
#include "tests/workplace/main/DeskStart.h"
#include "data/db/UData.h"
#include "data/receipt/PrintMark.h"
#include "data/receipt/ReceiptLocks.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/stock/UFormAssortiment.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/client/UFormSelClient.h"
#include "workplace/main/UMainForm.h"
#include "workplace/naklad/UFormRashodNakl.h"

#include <QAction>
#include <QProgressBar>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QElapsedTimer>
#include <QToolButton>
#include <chrono>
#include <thread>

namespace {

using tabs::Tab;

class NakladDesk : public DeskStart
{
protected:
    void SetUp() override
    {
        DeskStart::SetUp();
        addUser(10, "Кассир", "4711", rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY, Right::EN_NAKLAD_EDIT}));
        seedStockLine();
        start();
        new TfrmEditTableProperties(window.get());
        screens = desk::createScreens(*window);
        ASSERT_NE(screens.rashodNaklad, nullptr);
        window->show();
        QTest::keyClicks(window->edtPassword, "4711");
        QTest::mouseClick(window->btnEnter, Qt::LeftButton);
        ASSERT_EQ(activeTab(), "Чек кассы");
    }

    // A receipt of one pack scanned on the receipt screen, then let go of as its
    // hand-off does and received by the invoice.
    int handOffReceipt()
    {
        const int id = scanOnePack();
        if (id == 0)
            return 0;
        screens.check->Tag = 0;
        screens.check->TrCheck.commit();
        screens.rashodNaklad->receiveDocument(id);
        return id;
    }
    // One pack scanned on the receipt screen by real keys.
    int scanOnePack()
    {
        auto *view = screens.check->DBGridEh1->view();
        view->setFocus();
        QTest::keyClicks(view, "4");
        if (!screens.check->FloatingEdit)
            return 0;
        QTest::keyClicks(screens.check->FloatingEdit, "600000000015");
        QTest::keyClick(screens.check->FloatingEdit, Qt::Key_Return);
        return screens.check->Tag;
    }
    QVariant cellOf(int row, const char *fieldName, int role = Qt::DisplayRole)
    {
        grid::DataGrid *grid = screens.rashodNaklad->DBGridEh1;
        return grid->gridModel()->index(row, grid->columnOfField(QString::fromLatin1(fieldName))).data(role);
    }
    void setQuantity(const QString &quantity)
    {
        grid::DataGrid *grid = screens.rashodNaklad->DBGridEh1;
        const QModelIndex cell = grid->gridModel()->index(0, grid->columnOfField("QNT_SALE"));
        ASSERT_TRUE(grid->gridModel()->setData(cell, quantity, Qt::EditRole));
    }
    // A typed cell of line 0; true when the screen took it.
    bool type(const char *fieldName, const QString &text)
    {
        grid::DataGrid *grid = screens.rashodNaklad->DBGridEh1;
        const QModelIndex cell = grid->gridModel()->index(0, grid->columnOfField(QString::fromLatin1(fieldName)));
        return grid->gridModel()->setData(cell, text, Qt::EditRole);
    }
    // Another workstation holds `packs` of the stock line on a document of its own.
    void holdElsewhere(int packs)
    {
        execute(QStringLiteral("execute block as begin "
                               "insert into TBL_CHECK (ID, USER_ID) values (8001, 10); "
                               "insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, DISCOUNT_PROC) "
                               "values (8001, 9001, 100, %1, 0); "
                               "update TBL_CHECK set STATE_CHECK = 2 where ID = 8001; end")
                    .arg(packs));
    }
    double lineQuantity(int id) { return scalarOf(QStringLiteral("select sum(QNT_SALE) from TBL_CHECK_LINES where CHECK_ID = %1").arg(id)).toDouble(); }
    void chooseType(const QString &name)
    {
        for (QAction *item : screens.rashodNaklad->mnuTypePay->actions()) {
            if (item->text() == name) {
                item->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no type " << name.toStdString();
    }
    QVariant field(const QString &name, int id) { return scalarOf(QStringLiteral("select %1 from TBL_CHECK where ID = %2").arg(name).arg(id)); }
    double stock(const char *column) { return scalarOf(QStringLiteral("select %1 from TBL_PRIHOD_DOC_LINES where ID = 9001").arg(column)).toDouble(); }
    // The client picker answered with this client, through the screen's button.
    void pickClient(int clientId, const QString &name)
    {
        dialogs.script({[clientId, name](QDialog &dialog) {
                            auto &picker = static_cast<TfrmSelClient &>(dialog);
                            picker.SelectedClientId = clientId;
                            picker.SelectedClientName = name;
                            dialog.done(QDialog::Accepted);
                        },
                        std::nullopt});
        screens.rashodNaklad->edtClientNameButton->click();
    }
    QStringList typeNames()
    {
        QStringList out;
        for (QAction *item : screens.rashodNaklad->mnuTypePay->actions())
            out << item->text();
        return out;
    }

    DeskScreens screens;
};

TEST_F(NakladDesk, ReceivedEditedAndSavedAsWriteOff)
{
    const int id = handOffReceipt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(activeTab(), "Накладная");
    EXPECT_TRUE(screens.rashodNaklad->isVisible());
    EXPECT_EQ(screens.rashodNaklad->edtNumDoc->text(), QString::number(id));
    ASSERT_EQ(screens.rashodNaklad->SQLNakladLines.rowCount(), 1);
    EXPECT_EQ(screens.assortiment->cmbDirect->currentIndex(), int(TfrmAssortiment::DirRashodNaklad));
    EXPECT_FALSE(typeNames().contains("Наличными"));

    setQuantity("3");
    EXPECT_DOUBLE_EQ(stock("QNT_RESERVED"), 3);
    EXPECT_DOUBLE_EQ(stock("QNT_BALANCE"), 7);
    chooseType("Списание");
    EXPECT_EQ(screens.rashodNaklad->btnNoKKM->text(), "Списание");
    screens.rashodNaklad->btnSaveNaklad->click();

    EXPECT_EQ(field("STATE_CHECK", id).toInt(), 3);
    EXPECT_EQ(field("TYPE_PAY", id).toInt(), 3);
    EXPECT_FALSE(field("DT_CHECK", id).isNull());
    EXPECT_FALSE(field("DT_CLOSED", id).isNull());
    EXPECT_EQ(activeTab(), "Чек кассы");
    EXPECT_EQ(screens.rashodNaklad->Tag, 0);
    EXPECT_DOUBLE_EQ(stock("QNT_RESERVED"), 0);
    EXPECT_DOUBLE_EQ(stock("QNT_BALANCE"), 7);
    // A later recount keeps the shipped goods off the free balance.
    screens.assortiment->btnRecalcAssortiment->click();
    screens.assortiment->btnRecalcAssortiment->click();
    EXPECT_DOUBLE_EQ(stock("QNT_BALANCE"), 7);
    EXPECT_DOUBLE_EQ(stock("QNT_RESERVED"), 0);
    // The recount's progress ends on an empty bar, not a busy one.
    EXPECT_EQ(window->ProgressBar->value(), 0);
    EXPECT_LT(window->ProgressBar->minimum(), window->ProgressBar->maximum());
}

TEST_F(NakladDesk, HeldThenRecalledAndAClientKeepsItHeld)
{
    const int id = handOffReceipt();
    ASSERT_GT(id, 0);
    screens.rashodNaklad->btnReserved->click();
    EXPECT_EQ(field("STATE_CHECK", id).toInt(), 2);
    EXPECT_EQ(activeTab(), "Накладная");
    EXPECT_DOUBLE_EQ(stock("QNT_RESERVED"), 1);

    execute("insert into TBL_CLIENTS (ID, NAME_CLIENT) values (77, 'ООО Ромашка')");
    pickClient(77, QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(screens.rashodNaklad->edtClientName->text(), "ООО Ромашка");
    EXPECT_EQ(field("CLIENT_ID", id).toInt(), 77);
    EXPECT_EQ(field("STATE_CHECK", id).toInt(), 2);

    // Recalled from the held list later: it opens again, still held.
    window->switchToTab(Tab::Check);
    screens.rashodNaklad->receiveDocument(id);
    EXPECT_EQ(activeTab(), "Накладная");
    EXPECT_EQ(screens.rashodNaklad->SQLNakladLines.rowCount(), 1);
    chooseType("Отгрузка");
    screens.rashodNaklad->btnSaveNaklad->click();
    EXPECT_EQ(field("STATE_CHECK", id).toInt(), 3);
    EXPECT_EQ(field("TYPE_PAY", id).toInt(), 4);
    EXPECT_EQ(field("CLIENT_ID", id).toInt(), 77);
}

// A document closed elsewhere is not changed again: a message and a fresh read.
TEST_F(NakladDesk, NothingChangesOnceTheDocumentIsClosed)
{
    const int id = handOffReceipt();
    ASSERT_GT(id, 0);
    chooseType("Списание");
    execute(QStringLiteral("update TBL_CHECK set STATE_CHECK = 4 where ID = %1").arg(id));
    const int before = int(messages.shown.size());
    screens.rashodNaklad->btnSaveNaklad->click();
    EXPECT_EQ(field("STATE_CHECK", id).toInt(), 4);
    ASSERT_EQ(int(messages.shown.size()), before + 1);
    EXPECT_EQ(activeTab(), "Накладная");
    screens.rashodNaklad->btnReserved->click();
    EXPECT_EQ(field("STATE_CHECK", id).toInt(), 4);
    // A quantity typed into the closed document changes nothing and says so.
    const int shown = int(messages.shown.size());
    EXPECT_FALSE(type("QNT_SALE", "2"));
    EXPECT_DOUBLE_EQ(lineQuantity(id), 1);
    EXPECT_EQ(int(messages.shown.size()), shown + 1);
    // Nor does a client picked for it.
    execute("insert into TBL_CLIENTS (ID, NAME_CLIENT) values (77, 'ООО Ромашка')");
    pickClient(77, QStringLiteral("ООО Ромашка"));
    EXPECT_NE(field("CLIENT_ID", id).toInt(), 77);
    EXPECT_EQ(screens.rashodNaklad->edtClientName->text(), "");
    ASSERT_EQ(int(messages.shown.size()), shown + 2);
    EXPECT_EQ(messages.shown.back().text, "Накладная уже проведена или удалена на другом рабочем месте.");
}

// A document another workstation has taken and prints as a sale (its mark in the row)
// is neither saved, held, given a client nor given totals here: the message names that workstation.
// Saved here first, the other workstation's mark is refused.
TEST_F(NakladDesk, ADocumentPrintedElsewhereIsLeftAloneAndNamesTheWorkstation)
{
    const int id = handOffReceipt();
    ASSERT_GT(id, 0);
    chooseType("Списание");
    execute(QStringLiteral("update TBL_CHECK set PRINT_MARK = 1, PRINT_COMPUTER = 'TILL-B', PRINT_INSTANCE = 'another', "
                           "SUM_CHECK = 1 where ID = %1")
                .arg(id));
    const QString named = receipt::markedReceiptText(id, {receipt::MarkKind::Sale, QStringLiteral("TILL-B"), {}});
    for (QToolButton *button : {screens.rashodNaklad->btnSaveNaklad, screens.rashodNaklad->btnReserved}) {
        const int before = int(messages.shown.size());
        button->click();
        ASSERT_EQ(int(messages.shown.size()), before + 1) << button->objectName().toStdString();
        EXPECT_EQ(messages.shown.back().text, named);
        EXPECT_EQ(scalarOf(QStringLiteral("select STATE_CHECK || '/' || PRINT_MARK || '/' || SUM_CHECK from TBL_CHECK "
                                          "where ID = %1")
                               .arg(id))
                      .toString(),
                  "1/1/1.00");
        EXPECT_EQ(activeTab(), "Накладная");
    }
    // Nor is its client changed.
    execute("insert into TBL_CLIENTS (ID, NAME_CLIENT) values (77, 'ООО Ромашка')");
    const int before = int(messages.shown.size());
    pickClient(77, QStringLiteral("ООО Ромашка"));
    ASSERT_EQ(int(messages.shown.size()), before + 1);
    EXPECT_EQ(messages.shown.back().text, named);
    EXPECT_EQ(field("coalesce(CLIENT_ID, 0)", id).toInt(), 0);

    // Let go there: held, so that the end of that connection keeps it.
    execute(QStringLiteral("update TBL_CHECK set PRINT_MARK = null, STATE_CHECK = 2 where ID = %1").arg(id));
    screens.rashodNaklad->btnSaveNaklad->click();
    EXPECT_EQ(field("STATE_CHECK", id).toInt(), 3);
    fb::Attachment other(dbtest::client());
    other.connect(window->data()->DB.options());
    fb::Transaction tr(other);
    EXPECT_FALSE(receipt::setPrintMark(other, tr, id, receipt::MarkKind::Sale, {QStringLiteral("TILL-B"), QStringLiteral("another")}));
    tr.commit();
    other.disconnect();
    EXPECT_EQ(field("coalesce(PRINT_MARK, 0)", id).toInt(), 0);
}

// Saving without a type asks first; No keeps the document open.
TEST_F(NakladDesk, SavingWithoutATypeAsksFirst)
{
    const int id = handOffReceipt();
    ASSERT_GT(id, 0);
    messages.answer(ui::Button::No);
    screens.rashodNaklad->btnSaveNaklad->click();
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().icon, ui::Icon::Question);
    EXPECT_EQ(field("STATE_CHECK", id).toInt(), 1);
    messages.answer(ui::Button::Yes);
    screens.rashodNaklad->btnSaveNaklad->click();
    EXPECT_EQ(field("STATE_CHECK", id).toInt(), 3);
    EXPECT_EQ(field("TYPE_PAY", id).toInt(), 0);
}

// The receipt screen's own "В накладную" button hands the receipt over: the tab
// changes to the invoice, which shows the receipt's line and saves it closed.
TEST_F(NakladDesk, ReceiptButtonHandsTheReceiptToTheInvoice)
{
    const int id = scanOnePack();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(screens.check->btnToNaklad->isEnabled());
    EXPECT_EQ(screens.check->btnToNaklad->toolTip(), "Перейти в накладную");
    QTest::mouseClick(screens.check->btnToNaklad, Qt::LeftButton);

    EXPECT_EQ(activeTab(), "Накладная");
    EXPECT_TRUE(screens.rashodNaklad->isVisible());
    EXPECT_FALSE(screens.check->isVisible());
    EXPECT_EQ(screens.check->Tag, 0);
    EXPECT_EQ(screens.rashodNaklad->Tag, id);
    EXPECT_EQ(screens.rashodNaklad->edtNumDoc->text(), QString::number(id));
    ASSERT_EQ(screens.rashodNaklad->DBGridEh1->gridModel()->rowCount(), 1);
    EXPECT_EQ(cellOf(0, "TRADE_NAME").toString(), "Анальгин");
    EXPECT_DOUBLE_EQ(cellOf(0, "QNT_SALE", Qt::EditRole).toDouble(), 1);
    EXPECT_EQ(field("STATE_CHECK", id).toInt(), 1);
    EXPECT_TRUE(field("DT_CHECK", id).isNull());

    chooseType("Списание");
    QTest::mouseClick(screens.rashodNaklad->btnSaveNaklad, Qt::LeftButton);
    EXPECT_EQ(field("STATE_CHECK", id).toInt(), 3);
    EXPECT_EQ(field("TYPE_PAY", id).toInt(), 3);
    EXPECT_FALSE(field("DT_CHECK", id).isNull());
    EXPECT_DOUBLE_EQ(scalarOf(QStringLiteral("select sum(QNT_SALE) from TBL_CHECK_LINES where CHECK_ID = %1").arg(id)).toDouble(), 1);
    EXPECT_DOUBLE_EQ(stock("QNT_BALANCE"), 9);
    EXPECT_DOUBLE_EQ(stock("QNT_RESERVED"), 0);
    EXPECT_EQ(activeTab(), "Чек кассы");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

// Typed quantities follow the receipt's rule against the free balance stored
// now (not the screen's copy), and the header's totals follow every change.
TEST_F(NakladDesk, QuantityIsCappedByTheStoredFreeBalanceAndTheTotalsFollow)
{
    const int id = handOffReceipt();
    ASSERT_GT(id, 0);
    const struct
    {
        const char *typed;
        bool taken;
        double packs, free;
    } cases[] = {
        {"-3", false, 1, 9}, {"0", false, 1, 9}, {"abc", false, 1, 9}, {"100", true, 10, 0}, // the free 9 and the document's own 1
        {"2", true, 2, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(type("QNT_SALE", QString::fromLatin1(c.typed)), c.taken);
        EXPECT_DOUBLE_EQ(lineQuantity(id), c.packs);
        EXPECT_DOUBLE_EQ(stock("QNT_BALANCE"), c.free);
        EXPECT_DOUBLE_EQ(field("SUM_CHECK", id).toDouble(), c.packs * 100);
        EXPECT_EQ(field("POSITIONS_IN_CHECK", id).toInt(), 1);
        EXPECT_DOUBLE_EQ(field("SUM_DISCOUNT_CHECK", id).toDouble(), 0);
    }

    // A pick from the stock screen adds to the line.
    screens.rashodNaklad->AddStockLine(9001, 3);
    EXPECT_DOUBLE_EQ(lineQuantity(id), 5);
    EXPECT_DOUBLE_EQ(stock("QNT_BALANCE"), 5);
    EXPECT_DOUBLE_EQ(field("SUM_CHECK", id).toDouble(), 500);

    // Another workstation holds 3 of the 5 free; the screen still shows 5.
    holdElsewhere(3);
    EXPECT_DOUBLE_EQ(cellOf(0, "QNT_BALANCE", Qt::EditRole).toDouble(), 5);
    EXPECT_TRUE(type("QNT_SALE", "9"));
    EXPECT_DOUBLE_EQ(lineQuantity(id), 7);
    EXPECT_DOUBLE_EQ(stock("QNT_BALANCE"), 0);
    EXPECT_DOUBLE_EQ(field("SUM_CHECK", id).toDouble(), 700);

    EXPECT_TRUE(type("DISCOUNT_PROC", "10"));
    EXPECT_DOUBLE_EQ(field("SUM_CHECK", id).toDouble(), 700);
    EXPECT_DOUBLE_EQ(field("SUM_DISCOUNT_CHECK", id).toDouble(), 70);
    EXPECT_DOUBLE_EQ(lineQuantity(id), 7);

    // A pick adds only what is free.
    screens.rashodNaklad->AddStockLine(9001, 3);
    EXPECT_DOUBLE_EQ(lineQuantity(id), 7);
    EXPECT_DOUBLE_EQ(stock("QNT_BALANCE"), 0);

    // The lines as stored at the save give the saved totals.
    execute(QStringLiteral("update TBL_CHECK_LINES set QNT_SALE = 3 where CHECK_ID = %1").arg(id));
    chooseType("Списание");
    screens.rashodNaklad->btnSaveNaklad->click();
    EXPECT_EQ(field("STATE_CHECK", id).toInt(), 3);
    EXPECT_DOUBLE_EQ(field("SUM_CHECK", id).toDouble(), 300);
    EXPECT_DOUBLE_EQ(field("SUM_DISCOUNT_CHECK", id).toDouble(), 30);
    EXPECT_EQ(field("POSITIONS_IN_CHECK", id).toInt(), 1);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

// A new line picked from the stock screen while another workstation reserves the
// same goods, in both orders: the free balance never goes below zero, the later
// pick gets what is left (nothing and the message when none is), the totals follow.
TEST_F(NakladDesk, NewLinePickIsCutToWhatAnotherWorkstationLeft)
{
    const int id = handOffReceipt();
    ASSERT_GT(id, 0);
    enum Order {
        CommitsBetween, // the other reserves and commits between this screen's read and its insert
        WaitsOnTheLine, // the other's reservation, uncommitted at the read, commits while the insert waits
        ScreenFirst,    // this screen's line first, the other's pick after
    };
    const struct
    {
        const char *name;
        Order order;
        double picked, takenThere, expectedHere, expectedThere;
        bool refused;
    } cases[] = {
        {"the last packs taken meanwhile", CommitsBetween, 3, 10, 0, 10, true},
        {"part left meanwhile", CommitsBetween, 3, 8, 2, 8, false},
        {"the last packs taken while waiting", WaitsOnTheLine, 3, 10, 0, 10, true},
        {"part left while waiting", WaitsOnTheLine, 3, 8, 2, 8, false},
        {"this screen first", ScreenFirst, 3, 9, 3, 7, false},
    };
    fb::ConnectOptions options;
    options.database = dbPath;
    options.password = QStringLiteral("zolvquent");
    const auto reservation = [](int document, int stockLine, double packs) {
        return QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, "
                              "DISCOUNT_PROC) values (%1, %2, 50, %3, 0)")
            .arg(document)
            .arg(stockLine)
            .arg(packs);
    };
    // Fired by this screen's insert before its own reservation: another attachment
    // reserves and commits after the screen has read the free balance.
    QString between;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        if (cases[i].order == CommitsBetween)
            between += QStringLiteral("if (new.CHECK_ID = %1 and new.PRIHOD_DOC_TOVAR = %2) then "
                                      "execute statement '%3' with autonomous transaction "
                                      "on external '%4' as user 'SYSDBA' password 'zolvquent'; ")
                           .arg(id)
                           .arg(9011 + i)
                           .arg(reservation(8011 + i, 9011 + i, cases[i].takenThere), dbPath);
    }
    execute(QStringLiteral("create trigger TA_RESERVE_ELSEWHERE for TBL_CHECK_LINES before insert position 0 as "
                           "begin %1end")
                .arg(between));
    int stockLineId = 9010;
    int otherDocument = 8010;
    double expectedSum = 100; // the handed-off pack of 9001
    int expectedPositions = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++stockLineId;
        ++otherDocument;
        execute(QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, "
                               "PRICE_DISTR, PRICE_ROZN, FASOVKA) values (%1, 9001, 9001, 9001, 10, 10, 50, 1)")
                    .arg(stockLineId));
        execute(QStringLiteral("insert into TBL_CHECK (ID, USER_ID, STATE_CHECK) values (%1, 10, 2)").arg(otherDocument));
        fb::Attachment second(dbtest::client());
        second.connect(options);
        messages.shown.clear();
        const QString reserveThere = reservation(otherDocument, stockLineId, c.takenThere);
        if (c.order == CommitsBetween) {
            screens.rashodNaklad->AddStockLine(stockLineId, c.picked);
        } else if (c.order == WaitsOnTheLine) {
            // The other's reservation waits uncommitted while this screen reads the free
            // balance; it commits once this screen's insert waits for the stock line.
            fb::Transaction reserving(second);
            {
                fb::Statement reserve(second, reserving, reserveThere);
                reserve.execute();
            }
            std::jthread commitWhenWaited([&] {
                fb::Attachment watcher(dbtest::client());
                watcher.connect(options);
                QElapsedTimer clock;
                clock.start();
                while (clock.elapsed() < 10000) {
                    fb::Transaction look(watcher);
                    fb::Statement waiting(watcher, look,
                                          QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE = 1 "
                                                         "and MON$ATTACHMENT_ID <> current_connection "
                                                         "and MON$SQL_TEXT containing 'insert into TBL_CHECK_LINES'"));
                    const bool waits = waiting.executeScalar().toInt() > 0;
                    waiting.close();
                    look.commit();
                    if (waits)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                reserving.commit();
            });
            screens.rashodNaklad->AddStockLine(stockLineId, c.picked);
        } else {
            screens.rashodNaklad->AddStockLine(stockLineId, c.picked);
            TfrmRashodNaklad there(second);
            there.receiveDocument(otherDocument);
            there.AddStockLine(stockLineId, c.takenThere);
            there.FormHide();
        }
        const QString balance = QStringLiteral("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = %1").arg(stockLineId);
        EXPECT_GE(scalarOf(balance).toDouble(), 0);
        EXPECT_DOUBLE_EQ(scalarOf(balance).toDouble(), 10 - c.expectedHere - c.expectedThere);
        const QString onDocument = QStringLiteral("select coalesce(sum(QNT_SALE), 0) from TBL_CHECK_LINES "
                                                  "where CHECK_ID = %1 and PRIHOD_DOC_TOVAR = %2");
        EXPECT_DOUBLE_EQ(scalarOf(onDocument.arg(id).arg(stockLineId)).toDouble(), c.expectedHere);
        EXPECT_DOUBLE_EQ(scalarOf(onDocument.arg(otherDocument).arg(stockLineId)).toDouble(), c.expectedThere);
        EXPECT_EQ(messages.texts().contains(receipt::noFreeBalanceText()), c.refused) << messages.texts().join('|').toStdString();
        expectedSum += c.expectedHere * 50;
        expectedPositions += c.expectedHere > 0 ? 1 : 0;
        EXPECT_DOUBLE_EQ(field("SUM_CHECK", id).toDouble(), expectedSum);
        EXPECT_EQ(field("POSITIONS_IN_CHECK", id).toInt(), expectedPositions);
        EXPECT_EQ(screens.rashodNaklad->SQLNakladLines.rowCount(), expectedPositions);
        for (int row = 0; row < screens.rashodNaklad->SQLNakladLines.rowCount(); ++row)
            EXPECT_GE(cellOf(row, "QNT_BALANCE", Qt::EditRole).toDouble(), 0);
    }
}

}
