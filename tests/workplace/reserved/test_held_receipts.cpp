// Holding a receipt and bringing it back, on one workstation and across two
// attachments of one database.
#include "tests/workplace/receipt/ReceiptFixture.h"
#include "data/receipt/HeldReceipts.h"
#include "data/receipt/PrintMark.h"
#include "data/receipt/ReceiptLocks.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "workplace/shared/IInvoiceHandOff.h"
#include "workplace/reserved/UFormReserved.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <functional>

using namespace receipttest;

namespace {

// Records each document id handed to the invoice side, in order, so tests compare against a
// one-element list.
struct FakeInvoice final : IInvoiceHandOff
{
    QList<int> received;
    void receiveDocument(int documentId) override { received << documentId; }
};

// A second workstation on its own attachment: a receipt screen and a held list.
struct Workstation
{
    // Connects its own attachment to the same database, so its reads and row locks are separate
    // from the fixture's screen. The receipt screen gets fixed settings, user and pay types, and
    // its tab always reports as active.
    Workstation(dbtest::TestDatabase &db, const ReceiptSettings &settings, const ReceiptUser &user, const QStringList &payTypeIds)
    {
        attachment.connect(db.options());
        check = std::make_unique<TfrmCheck>(attachment);
        CheckLinks links;
        links.settings = [settings] { return settings; };
        links.user = [user] { return user; };
        links.payTypeIds = [payTypeIds] { return payTypeIds; };
        links.isTabActive = [] { return true; };
        // The lambdas capture `this`, so a copied or moved `Workstation` would still update the
        // original's counters.
        links.afterHold = [this] { ++exchangeRuns; };
        links.invoiceHandOff = &invoice;
        check->setLinks(std::move(links));
        check->FormShow();
        reserved = std::make_unique<TfrmReserved>(attachment);
        link(*reserved, *check);
    }
    // The list is released first because its links point at the receipt screen and at `invoice`.
    ~Workstation()
    {
        reserved.reset();
        check.reset();
    }
    // It can bind any list to any receipt screen. The visibility and rights callbacks read
    // `receiptTab` and `nakladView` at call time, so tests change them before `FormShow` to get
    // different button states.
    void link(TfrmReserved &list, TfrmCheck &receipt)
    {
        ReservedLinks links;
        links.receipt = &receipt;
        links.invoiceHandOff = &invoice;
        links.receiptTabVisible = [this] { return receiptTab; };
        links.invoiceTabVisible = [] { return false; };
        links.canViewInvoices = [this] { return nakladView; };
        links.showCount = [this](int count) { shownCount = count; };
        links.toReceiptTab = [this] { ++receiptTabSwitches; };
        links.runExchangeTimer = [this] { ++exchangeRuns; };
        list.setLinks(std::move(links));
    }
    // Chooses a receipt in the list and presses "В чек".
    void recall(int id)
    {
        // Rereads the list first. `find` returns -1 for an id not listed, and the current row is
        // then left as it was but the button is still pressed, which tests use to try a recall on
        // a receipt that is gone.
        reserved->FormShow();
        const int row = reserved->SQLReservedDocs.find(QStringLiteral("ID"), id);
        if (row >= 0)
            reserved->DBGridEh1->setCurrentRow(row);
        reserved->btnToCheck->click();
    }

    // Declared first, so it is built before the screens that use it and destroyed after them.
    fb::Attachment attachment{dbtest::client()};
    std::unique_ptr<TfrmCheck> check;
    std::unique_ptr<TfrmReserved> reserved;
    FakeInvoice invoice;
    bool receiptTab = true;
    bool nakladView = false;
    // Stays -1 until the list reports a count through `showCount`.
    int shownCount = -1;
    int receiptTabSwitches = 0;
    int exchangeRuns = 0;
};

// Adds two stock lines of 10 units each (the fourth field), priced 100 and 50.
class HeldReceipts : public ReceiptScreen
{
protected:
    void SetUp() override
    {
        ReceiptScreen::SetUp();
        addStock({1001, "Анальгин", 100, 10});
        addStock({1002, "Но-шпа", 50, 10});
    }
    // Received = free + reserved + sold, for each stock line.
    void expectStockInvariant(int stockLineId, double received)
    {
        // Only lines of receipts in state 3 count as sold; held (2) and open (1) receipts are
        // counted through `reserved`.
        const double sold = db.scalar(QStringLiteral("select coalesce(sum(L.QNT_SALE), 0) from TBL_CHECK_LINES L "
                                                     "join TBL_CHECK C on C.ID = L.CHECK_ID "
                                                     "where C.STATE_CHECK = 3 and L.PRIHOD_DOC_TOVAR = %1")
                                          .arg(stockLineId))
                                .toDouble();
        EXPECT_DOUBLE_EQ(balance(stockLineId) + reserved(stockLineId) + sold, received) << "line " << stockLineId;
    }
    QStringList warnings() const { return messages.texts(); }
};

TEST_F(HeldReceipts, HoldKeepsTheReservationAndEmptiesTheScreen)
{
    check->AddStockLine(1001, 2);
    // `Tag` holds the id of the receipt open on the screen, 0 when there is none.
    const int id = check->Tag;
    ASSERT_GT(id, 0);
    int exchangeRuns = 0;
    // Replaces the fixture's links with ones that count the exchange runs here, so the test sees
    // that one hold gives one run.
    CheckLinks links;
    links.settings = [this] { return settings; };
    links.user = [this] { return user; };
    links.afterHold = [&exchangeRuns] { ++exchangeRuns; };
    check->setLinks(std::move(links));

    EXPECT_TRUE(check->btnReservedClick());
    // 2 is the held state; the row keeps its lines and reservations while the screen is emptied.
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 2);
    EXPECT_FALSE(checkField("DT_RESERVATION", id).isNull());
    EXPECT_EQ(check->Tag, 0);
    EXPECT_EQ(check->SQLCheckLines.rowCount(), 0);
    EXPECT_EQ(exchangeRuns, 1);
    EXPECT_DOUBLE_EQ(reserved(1001), 2);
    EXPECT_DOUBLE_EQ(balance(1001), 8);
    EXPECT_EQ(db.scalar("select count(*) from TBL_CHECK where STATE_CHECK = 2").toInt(), 1);

    // The next pick opens a new receipt.
    check->AddStockLine(1002, 1);
    EXPECT_GT(check->Tag, id);
}

TEST_F(HeldReceipts, HoldThatChangesNoRowKeepsTheReceiptOnTheScreen)
{
    check->AddStockLine(1001, 2);
    const int id = check->Tag;
    // The row is gone behind the screen's back (another workstation deleted it).
    db.execute(QStringLiteral("update TBL_CHECK set ID = -ID where ID = %1").arg(id));

    // A hold that updates no row returns false, keeps the receipt and its line on screen, and
    // shows the failure text for that id.
    EXPECT_FALSE(check->btnReservedClick());
    EXPECT_EQ(check->Tag, id);
    EXPECT_EQ(check->SQLCheckLines.rowCount(), 1);
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().text, heldreceipts::holdFailedText(id));
}

TEST_F(HeldReceipts, HoldAndRecallAcrossTwoWorkstations)
{
    // Workstation 1 (the fixture's screen) holds receipt A.
    check->AddStockLine(1001, 2);
    check->AddStockLine(1002, 3);
    const int a = check->Tag;
    ASSERT_TRUE(check->btnReservedClick());
    expectStockInvariant(1001, 10);
    expectStockInvariant(1002, 10);

    // `first` is a second object used only for its list, relinked below to the fixture's receipt
    // screen so it acts as workstation 1's held list.
    Workstation second(db, settings, user, payTypeIds);
    Workstation first(db, settings, user, payTypeIds); // the first one's held list
    first.link(*first.reserved, *check);
    first.reserved->FormShow();
    // A is the only held receipt, so it is row 0.
    ASSERT_EQ(first.reserved->SQLReservedDocs.find(QStringLiteral("ID"), a), 0);

    // Workstation 2 has a receipt of its own open: it is held first.
    second.check->AddStockLine(1001, 1);
    const int own = second.check->Tag;
    second.recall(a);
    EXPECT_EQ(second.check->Tag, a) << warnings().join("|").toStdString();
    EXPECT_EQ(second.check->SQLCheckLines.rowCount(), 2);
    EXPECT_EQ(checkField("STATE_CHECK", a).toInt(), 1);
    EXPECT_EQ(checkField("STATE_CHECK", own).toInt(), 2);
    EXPECT_EQ(second.receiptTabSwitches, 1);
    EXPECT_GE(second.exchangeRuns, 1);
    EXPECT_EQ(second.shownCount, 1); // only its own held receipt is listed now
    EXPECT_EQ(second.reserved->SQLReservedDocs.find(QStringLiteral("ID"), a), -1);
    expectStockInvariant(1001, 10);

    // Cash of 1000 covers the receipt; paying moves A to state 3, the sold state.
    second.check->edtNal->setText("1000");
    second.check->btnPay->click();
    EXPECT_EQ(checkField("STATE_CHECK", a).toInt(), 3) << warnings().join("|").toStdString();
    expectStockInvariant(1001, 10);
    expectStockInvariant(1002, 10);
    EXPECT_DOUBLE_EQ(reserved(1001), 1); // the other held receipt

    // Workstation 1's list still shows A: the recall is refused and the list read again.
    messages.shown.clear();
    // This list was read before A was sold, so A is still its current row when the button is
    // pressed.
    first.reserved->btnToCheck->click();
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().text, heldreceipts::recallRefusedText(a));
    EXPECT_EQ(checkField("STATE_CHECK", a).toInt(), 3);
    // The fixture's screen was emptied by the hold and stays empty after the refusal.
    EXPECT_EQ(check->Tag, 0);
    EXPECT_EQ(first.reserved->SQLReservedDocs.find(QStringLiteral("ID"), a), -1);
    expectStockInvariant(1001, 10);
    expectStockInvariant(1002, 10);
}

TEST_F(HeldReceipts, ListShowsOnlyReceiptsWithPositionsAndNotTheOwnOne)
{
    check->AddStockLine(1001, 1);
    const int own = check->Tag;
    // Held with no positions (0 or null) and sold receipts must not be listed; only 9103
    // qualifies, and the fixture's own open receipt is excluded.
    db.execute({QStringLiteral("insert into TBL_CHECK (ID, USER_ID, STATE_CHECK, POSITIONS_IN_CHECK) values (9101, 1, 2, 0)"),
                QStringLiteral("insert into TBL_CHECK (ID, USER_ID, STATE_CHECK, POSITIONS_IN_CHECK) values (9102, 1, 2, null)"),
                QStringLiteral("insert into TBL_CHECK (ID, USER_ID, STATE_CHECK, POSITIONS_IN_CHECK) values (9103, 1, 2, 1)"),
                QStringLiteral("insert into TBL_CHECK (ID, USER_ID, STATE_CHECK, POSITIONS_IN_CHECK) values (9104, 1, 3, 1)")});
    Workstation other(db, settings, user, payTypeIds);
    // A list on the fixture's database attachment, linked through `other`, so its count arrives in
    // `other.shownCount`.
    TfrmReserved list(db.attachment());
    other.link(list, *check);
    list.FormShow();
    EXPECT_EQ(list.SQLReservedDocs.rowCount(), 1);
    EXPECT_EQ(list.SQLReservedDocs.find(QStringLiteral("ID"), 9103), 0);
    EXPECT_EQ(list.SQLReservedDocs.find(QStringLiteral("ID"), own), -1);
    EXPECT_EQ(other.shownCount, 1);
    // The list carries the user name for each receipt's `USER_ID`.
    EXPECT_EQ(list.SQLReservedDocs.value(0, QStringLiteral("NAME_USER")).toString(), QStringLiteral("Администратор"));
}

TEST_F(HeldReceipts, ButtonsFollowTheTabsAndRights)
{
    check->AddStockLine(1001, 1);
    ASSERT_TRUE(check->btnReservedClick());
    // The only held receipt, so `max(ID)` finds it.
    const int held = db.scalar("select max(ID) from TBL_CHECK where STATE_CHECK = 2").toInt();
    Workstation other(db, settings, user, payTypeIds);
    struct Case
    {
        bool receiptTab, nakladView, toCheck, toNaklad;
    };
    // Each case gives receipt tab, invoice rights and the expected state of the two buttons. A
    // double-click follows the enabled button: to the invoice, to nothing, then into the receipt.
    for (const Case &c : {Case{false, true, false, true}, Case{false, false, false, false}, Case{true, false, true, false}}) {
        other.receiptTab = c.receiptTab;
        other.nakladView = c.nakladView;
        other.reserved->FormShow();
        EXPECT_EQ(other.reserved->btnToCheck->isEnabled(), c.toCheck);
        EXPECT_EQ(other.reserved->btnToNaklad->isEnabled(), c.toNaklad);
        other.reserved->DBGridEh1DblClick();
    }
    // The first double-click went to "В накладную", the last one to "В чек".
    EXPECT_EQ(other.invoice.received, QList<int>{held});
    EXPECT_EQ(other.check->Tag, held);
    EXPECT_EQ(checkField("STATE_CHECK", held).toInt(), 1);
}

TEST_F(HeldReceipts, HandOffLetsGoOfTheReceipt)
{
    // No `afterHold` is linked here. Handing off must still let the screen go of the receipt and
    // leave its state at 1, and the next pick opens a new receipt.
    FakeInvoice invoice;
    CheckLinks links;
    links.settings = [this] { return settings; };
    links.user = [this] { return user; };
    links.invoiceHandOff = &invoice;
    check->setLinks(std::move(links));
    check->AddStockLine(1001, 1);
    const int id = check->Tag;
    check->btnToNaklad->click();
    EXPECT_EQ(invoice.received, QList<int>{id});
    EXPECT_EQ(check->Tag, 0);
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 1);
    check->AddStockLine(1002, 1);
    EXPECT_GT(check->Tag, id);
}

// Receipt boxes of the test register, with something another workstation does
// while the first receipt is being printed.
struct PrintWatch : ui::RecordingMessageService
{
    // Counts messages starting with "Чек:" as prints. `std::exchange` clears the hook before
    // calling it, so it runs once even when the hook itself shows messages and re-enters `show`.
    ui::Button show(const ui::Message &message) override
    {
        const bool print = message.text.startsWith(QStringLiteral("Чек:"));
        prints += print;
        if (print && duringPrint)
            std::exchange(duringPrint, nullptr)();
        // Passes every message on, so texts and shown entries are recorded as usual.
        return ui::RecordingMessageService::show(message);
    }
    int prints = 0;
    std::function<void()> duringPrint;
};
using ScopedPrintWatch = sys::ScopedFake<ui::MessageServiceSlot, PrintWatch>;

// Workstation 2 takes workstation 1's open receipt with "В чек" (and pays it, or
// not yet); every later operation of workstation 1 on it is refused with the message
// and its screen let go of the receipt.
TEST_F(HeldReceipts, AReceiptTakenElsewhereIsNotTouchedByTheWorkstationThatLostIt)
{
    struct Case
    {
        const char *name;
        bool paidThere;
        std::function<void(TfrmCheck &)> operation;
    };
    const auto editQuantity = [](TfrmCheck &screen) {
        auto *model = screen.DBGridEh1->gridModel();
        model->setData(model->index(0, screen.DBGridEh1->columnOfField(QStringLiteral("QNT_SALE"))), QStringLiteral("5"));
    };
    const Case cases[] = {
        {"pay after it was sold", true, [](TfrmCheck &screen) { screen.btnPay->click(); }},
        {"hold after it was sold", true, [](TfrmCheck &screen) { screen.btnReservedClick(); }},
        {"pay after it was taken", false, [](TfrmCheck &screen) { screen.btnPay->click(); }},
        {"hold after it was taken", false, [](TfrmCheck &screen) { screen.btnReservedClick(); }},
        {"add a line after it was taken", false, [](TfrmCheck &screen) { screen.AddStockLine(1002, 1); }},
        {"change a quantity after it was taken", false, editQuantity},
    };
    Workstation second(db, settings, user, payTypeIds);
    // Each case uses a fresh stock line (3001, 3002, …) so reservations from earlier cases do not
    // mix into its checks.
    int stockLineId = 3000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        addStock({++stockLineId, QStringLiteral("Товар %1").arg(stockLineId), 100, 10});
        // A new watch per case, so `prints` and `shown` start from zero.
        ScopedPrintWatch watch;
        check->AddStockLine(stockLineId, 2);
        const int id = check->Tag;
        ASSERT_GT(id, 0);
        // Second's screen is empty here, because earlier cases end with second paying, so the
        // recall takes this receipt without holding anything of its own.
        second.recall(id);
        ASSERT_EQ(second.check->Tag, id) << watch.texts().join("|").toStdString();
        if (c.paidThere) {
            second.check->btnPay->click();
            ASSERT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
        }
        // 3 when second already paid, 1 when second only holds it open.
        const int state = checkField("STATE_CHECK", id).toInt();

        // Runs on the fixture's screen, which still shows the receipt it lost.
        c.operation(*check);
        ASSERT_FALSE(watch.shown.isEmpty());
        EXPECT_EQ(watch.shown.last().text, receipt::receiptTakenText(id));
        EXPECT_EQ(check->Tag, 0);
        EXPECT_EQ(check->SQLCheckLines.rowCount(), 0);
        EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), state);
        // Still one line of quantity 2, so neither the added line nor the edited quantity reached
        // the database.
        EXPECT_EQ(lineCount(id), 1);
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select QNT_SALE from TBL_CHECK_LINES where CHECK_ID = %1").arg(id)).toDouble(), 2);
        EXPECT_EQ(watch.prints, c.paidThere ? 1 : 0);
        EXPECT_GE(reserved(stockLineId), 0);
        EXPECT_DOUBLE_EQ(reserved(1002), 0);
        expectStockInvariant(stockLineId, 10);

        // The workstation that has it now still can pay it, once.
        if (!c.paidThere) {
            second.check->btnPay->click();
            EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
            EXPECT_EQ(watch.prints, 1);
        }
        EXPECT_DOUBLE_EQ(reserved(stockLineId), 0);
        expectStockInvariant(stockLineId, 10);
    }
}

// The other order: workstation 1 pays, and while its register prints, workstation 2
// presses "В чек" on that receipt: the row is locked, so the recall is refused (after
// the bounded wait) and the receipt is printed and sold once.
TEST_F(HeldReceipts, AReceiptBeingPaidCannotBeTakenElsewhere)
{
    Workstation second(db, settings, user, payTypeIds);
    check->AddStockLine(1001, 2);
    const int id = check->Tag;
    second.reserved->FormShow();
    // Another attachment's open receipt is offered in this list.
    ASSERT_GE(second.reserved->SQLReservedDocs.find(QStringLiteral("ID"), id), 0);

    ScopedPrintWatch watch;
    QStringList duringPrint;
    // Runs inside the first print message, while workstation 1's payment still holds the row. The
    // recorded `Tag` of "0" shows second's recall was refused.
    watch.duringPrint = [&] {
        second.recall(id);
        duringPrint << QString::number(second.check->Tag);
    };
    check->btnPay->click();
    ASSERT_EQ(duringPrint, QStringList{"0"});
    EXPECT_TRUE(watch.texts().contains(heldreceipts::recallRefusedText(id))) << watch.texts().join("|").toStdString();
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
    EXPECT_EQ(check->Tag, 0);

    // Afterwards the list no longer offers it, and nothing prints it again.
    second.recall(id);
    EXPECT_EQ(second.check->Tag, 0);
    second.check->btnPay->click();
    EXPECT_EQ(watch.prints, 1);
    EXPECT_DOUBLE_EQ(reserved(1001), 0);
    expectStockInvariant(1001, 10);
}

// Workstation 1 holds its receipt while workstation 2 pays the same one (taken
// earlier and printing now): the hold waits its bounded time and changes nothing.
TEST_F(HeldReceipts, AHoldDuringThePaymentElsewhereChangesNothing)
{
    Workstation second(db, settings, user, payTypeIds);
    check->AddStockLine(1001, 2);
    const int id = check->Tag;
    second.recall(id);
    ASSERT_EQ(second.check->Tag, id);

    ScopedPrintWatch watch;
    bool held = true;
    // Runs while second's payment prints; the hold must fail and still let the fixture's screen go
    // of the receipt.
    watch.duringPrint = [&] { held = check->btnReservedClick(); };
    second.check->btnPay->click();
    EXPECT_FALSE(held);
    EXPECT_EQ(check->Tag, 0);
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
    EXPECT_EQ(watch.prints, 1);
    EXPECT_DOUBLE_EQ(reserved(1001), 0);
    expectStockInvariant(1001, 10);
}

// A receipt another workstation is printing (its program killed after the print):
// "В накладную" and "В чек" on a row read before its mark name that workstation and
// change nothing, the cashier's own receipt stays, and the list no longer offers it.
TEST_F(HeldReceipts, AReceiptPrintedElsewhereIsRefusedNamingTheWorkstation)
{
    Workstation second(db, settings, user, payTypeIds);
    second.nakladView = true;
    check->AddStockLine(1001, 2);
    const int id = check->Tag;
    second.check->AddStockLine(1002, 1);
    const int own = second.check->Tag;
    // The expected refusal names the workstation from the mark, shown in «» quotes as the last
    // assertion checks.
    const QString refusal = receipt::markedReceiptText(id, {receipt::MarkKind::Sale, QStringLiteral("TILL-A"), {}});
    for (QPushButton *button : {second.reserved->btnToNaklad, second.reserved->btnToCheck}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // The mark is cleared before the list is read and set after, so the row is current when
        // the button is pressed but the database already marks the receipt as printing elsewhere.
        db.execute(QStringLiteral("update TBL_CHECK set PRINT_MARK = null where ID = %1").arg(id));
        second.reserved->FormShow();
        const int row = second.reserved->SQLReservedDocs.find(QStringLiteral("ID"), id);
        ASSERT_GE(row, 0);
        second.reserved->DBGridEh1->setCurrentRow(row);
        db.execute(QStringLiteral("update TBL_CHECK set PRINT_MARK = 1, PRINT_COMPUTER = 'TILL-A', "
                                  "PRINT_INSTANCE = 'another' where ID = %1")
                       .arg(id));
        // Counted before the click so only the messages the click adds are compared.
        const qsizetype shown = warnings().size();
        ASSERT_TRUE(button->isEnabled());
        button->click();
        EXPECT_EQ(warnings().mid(shown), QStringList{refusal});
        EXPECT_TRUE(second.invoice.received.isEmpty());
        EXPECT_EQ(second.check->Tag, own);
        EXPECT_EQ(checkField("STATE_CHECK", own).toInt(), 1);
        EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 1);
        EXPECT_EQ(second.reserved->SQLReservedDocs.find(QStringLiteral("ID"), id), -1);
    }
    EXPECT_TRUE(refusal.contains(QStringLiteral("«TILL-A»")));
}

TEST(HeldCountPicture, ByCount)
{
    // Pairs of count and picture index: none gives -1, otherwise count minus 1 capped at 9, so 12
    // gives 9 like 10 does.
    const std::pair<int, int> cases[] = {{0, -1}, {1, 0}, {9, 8}, {10, 9}, {12, 9}};
    for (const auto &[count, picture] : cases)
        EXPECT_EQ(heldreceipts::heldCountPicture(count), picture) << count;
}

// The held list shown on its own at 800x600, as the tab shows it.
void showList(TfrmReserved &list)
{
    // The same size the tab gives it, so the splitter heights below are measured in a fixed
    // layout.
    list.resize(800, 600);
    list.show();
    list.FormShow();
}

TEST_F(HeldReceipts, LinesPanelOpensOnClickAndKeepsItsHeight)
{
    Workstation other(db, settings, user, payTypeIds);
    TfrmReserved &list = *other.reserved;
    showList(list);
    EXPECT_TRUE(list.linesCollapsed());
    // The lines panel starts collapsed, with 250 kept as its open height.
    EXPECT_EQ(list.sSplitter1->property("Tag").toInt(), 250);
    list.expandLines();
    EXPECT_FALSE(list.linesCollapsed());
    // Closing the panel's tab collapses it again.
    list.sPageControl2->tabCloseRequested(0);
    EXPECT_TRUE(list.linesCollapsed());
}

// A resize of the open panel is its new height; the collapsed panel records nothing
// and is no taller than its tab.
TEST_F(HeldReceipts, ResizingTheOpenPanelRecordsItsHeight)
{
    Workstation other(db, settings, user, payTypeIds);
    TfrmReserved &list = *other.reserved;
    showList(list);
    // Lets the layout run, so heights are read after the widgets have been placed.
    QCoreApplication::processEvents();
    const int tabHeight = list.sPageControl2->tabBar()->sizeHint().height();
    EXPECT_EQ(list.sPageControl2->height(), tabHeight);
    list.expandLines();
    QCoreApplication::processEvents();
    ASSERT_EQ(list.sPageControl2->height(), 250);

    // Too short for 250, so the open panel shrinks; the new height becomes the recorded one but
    // never goes below the tab bar's.
    list.resize(800, 220);
    QCoreApplication::processEvents();
    const int squeezed = list.sPageControl2->height();
    EXPECT_LT(squeezed, 250);
    EXPECT_GE(squeezed, list.sPageControl2->tabBar()->sizeHint().height());
    EXPECT_EQ(list.sSplitter1->property("Tag").toInt(), squeezed);

    // Growing the form while collapsed must not overwrite the recorded height, so reopening
    // restores the squeezed one.
    list.collapseLines();
    list.resize(800, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.sSplitter1->property("Tag").toInt(), squeezed);
    EXPECT_EQ(list.sPageControl2->height(), tabHeight);
    list.expandLines();
    QCoreApplication::processEvents();
    EXPECT_EQ(list.sPageControl2->height(), squeezed);
}

}
