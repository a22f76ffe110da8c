/*
 * Drives the receipt screen end to end against a database seeded with a 10 percent discount rule
 * and two stock lines. The real stock screen and stock lookup are wired in as the receipt's
 * search. Barcodes are typed key by key into the grid, quantities into the cell editor, and
 * payment goes through the screen's buttons. The tests then read receipt rows, line rows, stock
 * balances and reservations back from the database. Further cases cover a negative balance refused
 * at payment, cleanup on logout, and the order in which the receipt repaints and the stock screen
 * reacts after a scan.
 */
#include "tests/workplace/receipt/ReceiptFixture.h"
#include "data/db/UData.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "data/stock/StockLookup.h"
#include "workplace/stock/StockRequests.h"
#include "workplace/stock/UFormAssortiment.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QToolButton>

using namespace receipttest;

namespace {

// The sale from the first scan to the closed receipt, with the real stock screen
// answering the receipt's search.
class ReceiptRoad : public ReceiptScreen
{
protected:
    void SetUp() override
    {
        ReceiptScreen::SetUp();
        // Ten percent is the rate the discount button applies in the first test, where 340 becomes
        // 306.
        addDiscountRule(10);
        addStock({1001, "Анальгин", 100, 10, 1, "4600000000015"});
        addStock({1002, "Аспирин", 40, 5, 1, "4600000000022"});
        // The assortment fill runs and commits before the lookup and the stock screen are built,
        // so both start from filled data.
        fb::Transaction tr(db.attachment());
        fb::Statement fill(db.attachment(), tr, QString::fromUtf8(sharedsql::kFillAssortiment));
        fill.execute();
        tr.commit();
        lookup = std::make_unique<stock::StockLookup>(db.attachment());
        // services keeps only a raw pointer, and the lookup's lifetime stays with this fixture;
        // TearDown therefore releases the lookup after the stock screen.
        services.stockLookup = lookup.get();
        stock = std::make_unique<TfrmAssortiment>(db.attachment());
        AssortimentLinks links;
        links.services = &services;
        links.receipt = check.get();
        stock->setLinks(std::move(links));
        // The direction is set before ApplyAssortimentFilter so that the first filter already uses
        // it.
        stock->cmbDirect->setCurrentIndex(TfrmAssortiment::DirCheck); // the receipt tab's direction
        stock->ApplyAssortimentFilter();
        CheckLinks checkLinks;
        // These lambdas capture this, so each call reads the fixture's fields as they are at that
        // moment, not as they were during SetUp.
        checkLinks.settings = [this] { return settings; };
        checkLinks.user = [this] { return user; };
        checkLinks.payTypeIds = [this] { return payTypeIds; };
        checkLinks.searchStock = [this](const QString &text) {
            // A search typed in the receipt goes through the same lookup as the stock screen. The
            // document is chosen from the pick direction and this receipt.
            desk::pickStockLine(*lookup, desk::documentOf(services.pickDirection.get(), check.get(), nullptr), text);
        };
        checkLinks.isTabActive = [] { return true; };
        checkLinks.clientPicker = picker.get();
        check->setLinks(std::move(checkLinks));
        check->show();
    }
    void TearDown() override
    {
        if (check)
            check->hide();
        // The stock screen goes before the lookup its services point to, and both go before the
        // base TearDown.
        stock.reset();
        lookup.reset();
        ReceiptScreen::TearDown();
    }

    void scan(const QString &barcode)
    {
        // The first character goes to the grid view, which opens FloatingEdit. The rest of the
        // code is typed there, and Return submits it. When lines exist, the cursor is first put on
        // row 0's name column, so the keystroke lands in that column.
        auto *view = check->DBGridEh1->view();
        view->setFocus();
        const int name = check->DBGridEh1->columnOfField("TRADE_NAME");
        if (check->SQLCheckLines.rowCount() > 0)
            view->setCurrentIndex(check->DBGridEh1->gridModel()->index(0, name));
        QTest::keyClicks(view, barcode.left(1));
        ASSERT_NE(check->FloatingEdit, nullptr);
        QTest::keyClicks(check->FloatingEdit, barcode.mid(1));
        QTest::keyClick(check->FloatingEdit, Qt::Key_Return);
    }
    void typeQuantity(int row, const QString &text)
    {
        auto *view = check->DBGridEh1->view();
        view->setFocus();
        // The view row is found through rowOfSourceRow because the grid's rows need not follow the
        // model's source order.
        view->setCurrentIndex(
            check->DBGridEh1->gridModel()->index(check->DBGridEh1->gridModel()->rowOfSourceRow(row), check->DBGridEh1->columnOfField("QNT_SALE")));
        QTest::keyClicks(view, text);
        // Typing into the cell opened an editor widget, and that widget is what must receive the
        // Return.
        QWidget *editor = view->indexWidget(view->currentIndex());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits through a queued call
    }

    desk::DeskServices services;
    std::unique_ptr<stock::StockLookup> lookup;
    std::unique_ptr<TfrmAssortiment> stock;
};

TEST_F(ReceiptRoad, ScanChangeDiscountCashAndPay)
{
    scan("4600000000015");
    ASSERT_GT(check->Tag, 0);
    const int id = check->Tag;
    scan("4600000000022");
    ASSERT_EQ(check->SQLCheckLines.rowCount(), 2);
    typeQuantity(check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", 1001), "3");
    EXPECT_DOUBLE_EQ(reserved(1001), 3);
    // Totals: 3 at 100 plus 1 at 40 make 340. The 10 percent button takes off 34, leaving 306, and
    // 400 in cash gives 94 change.
    check->findChild<QToolButton *>("btnDiscount1000")->click();
    EXPECT_EQ(check->lblSummCheck->text(), "306,00");
    QTest::keyClicks(check->edtNal, "400");
    EXPECT_EQ(check->lblSdacha->text(), "94,00");
    check->btnPay->click();

    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 3);
    EXPECT_DOUBLE_EQ(checkField("SUM_CHECK", id).toDouble(), 306);
    EXPECT_DOUBLE_EQ(checkField("SUM_DISCOUNT_CHECK", id).toDouble(), 34);
    EXPECT_DOUBLE_EQ(checkField("PROC_DISCOUNT_CHECK", id).toDouble(), 10);
    EXPECT_EQ(checkField("POSITIONS_IN_CHECK", id).toInt(), 2);
    EXPECT_EQ(checkField("TYPE_PAY", id).toInt(), 1);
    EXPECT_EQ(checkField("NUM_KKM", id).toString(), "54321");
    const auto lines = db.rows(QStringLiteral("select PRIHOD_DOC_TOVAR, QNT_SALE, DISCOUNT_PROC, PRICE_WITH_DISCOUNT "
                                              "from TBL_CHECK_LINES where CHECK_ID = %1 order by PRIHOD_DOC_TOVAR")
                                   .arg(id));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines[0].value(1).toDouble(), 3);
    EXPECT_DOUBLE_EQ(lines[0].value(3).toDouble(), 90);
    EXPECT_DOUBLE_EQ(lines[1].value(1).toDouble(), 1);
    EXPECT_DOUBLE_EQ(lines[1].value(2).toDouble(), 10);
    // Payment takes the sold quantities off the balances (10 to 7, 5 to 4) and releases the
    // reservations.
    EXPECT_DOUBLE_EQ(balance(1001), 7);
    EXPECT_DOUBLE_EQ(reserved(1001), 0);
    EXPECT_DOUBLE_EQ(balance(1002), 4);
    EXPECT_DOUBLE_EQ(reserved(1002), 0);
    // The printed receipt text is the last message shown.
    const QString receipt = messages.shown.last().text;
    EXPECT_TRUE(receipt.startsWith("Чек:")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("90,00 x 3,000")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("Сумма скидки       34.00 руб.")) << receipt.toStdString();
    EXPECT_EQ(check->Tag, 0);
    EXPECT_EQ(check->SQLCheckLines.rowCount(), 0);
    EXPECT_EQ(check->lblSummCheck->text(), "0,00");
    EXPECT_EQ(check->lblSumDiscount->text(), "");
    EXPECT_EQ(check->edtClientName->text(), "");

    // The next scan opens a new receipt.
    scan("4600000000015");
    EXPECT_GT(check->Tag, id);
}

TEST_F(ReceiptRoad, StockLineBelowZeroIsRefusedAtPayment)
{
    scan("4600000000015");
    const int id = check->Tag;
    // Another workstation sold the rest and more.
    db.execute("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = -2 where ID = 1001");
    scan("4600000000022"); // the reopen reads the balance afresh
    check->btnPay->click();
    EXPECT_EQ(messages.shown.last().text, "У Вас присутствует отрицательное количество в чеке");
    EXPECT_EQ(messages.shown.last().caption, "Ошибка");
    // Payment is refused: the receipt stays open in state 1 and remains on screen.
    EXPECT_EQ(checkField("STATE_CHECK", id).toInt(), 1);
    EXPECT_EQ(check->Tag, id);
}

TEST_F(ReceiptRoad, LogoutDeletesTheOpenReceiptAndKeepsTheHeldOne)
{
    scan("4600000000015");
    const int open = check->Tag;
    fb::Transaction tr(db.attachment());
    fb::Statement held(db.attachment(), tr, "insert into TBL_CHECK (USER_ID, STATE_CHECK) values (1, 2) returning ID");
    const int heldId = held.executeScalar().toInt();
    fb::Statement line(db.attachment(), tr, "insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE) values (:ID, 1002, 40, 2)");
    line.setParam("ID", heldId);
    line.execute();
    tr.commit();
    EXPECT_DOUBLE_EQ(balance(1001), 9);
    EXPECT_DOUBLE_EQ(balance(1002), 3);
    EXPECT_TRUE(check->confirmLogout());
    check->hide();
    stock.reset();
    check.reset();
    picker.reset();
    // The screens are destroyed after confirmLogout, and the checks then run on a new connection.
    const fb::ConnectOptions options = db.options();
    db.attachment().disconnect();
    db.attachment().connect(options);
    EXPECT_TRUE(checkField("ID", open).isNull());
    EXPECT_DOUBLE_EQ(balance(1001), 10);
    EXPECT_DOUBLE_EQ(reserved(1001), 0);
    EXPECT_EQ(checkField("STATE_CHECK", heldId).toInt(), 2);
    EXPECT_DOUBLE_EQ(reserved(1002), 2);
}

// Records, in the order they happen, the paints of a widget and the rows a model
// changes.
class PaintsAndChanges : public QObject
{
public:
    PaintsAndChanges(QWidget *painted, QAbstractItemModel *changed)
    {
        painted->installEventFilter(this);
        connect(changed, &QAbstractItemModel::dataChanged, this, [this] { order << QStringLiteral("change"); });
    }
    // Consecutive paints collapse into one entry. Returning false lets the widget paint as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && (order.isEmpty() || order.last() != QLatin1String("paint")))
            order << QStringLiteral("paint");
        return false;
    }
    QStringList order;
};

// Processes events in slices of up to 20 ms, with short sleeps, until done holds or the deadline
// passes. The final call to done decides the result, so a condition met right at the deadline
// still counts.
bool waitFor(const std::function<bool()> &done, int milliseconds = 3000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// The stock screen's answer to the scanned line's change (its row read again) waits
// until the receipt holds the line and has painted it.
TEST_F(ReceiptRoad, StockScreenAnswersTheScanAfterTheLineIsShown)
{
    // Reads a stock line's balance as the stock screen's list model shows it, locating the row by
    // id.
    const auto listedBalance = [this](int id) { return stock->list().value(stock->list().rowOfId(id), "QNT_BALANCE").toDouble(); };
    stock->AssortimentEvents.start();
    // The listener's first report only gives the starting counts: a change it answers
    // shows that it listens.
    int price = 41;
    const auto priceListed = [&] { return stock->list().value(stock->list().rowOfId(1002), "PRICE_ROZN").toDouble() == price; };
    // Each try raises the retail price by one and gives the listener 300 ms to show it, repeating
    // until waitFor's default deadline.
    ASSERT_TRUE(waitFor([&] {
        db.execute(QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = %1 where ID = 1002").arg(++price));
        return waitFor(priceListed, 300);
    }));
    QCoreApplication::processEvents();
    ASSERT_DOUBLE_EQ(listedBalance(1001), 10);

    scan("4600000000015");
    ASSERT_EQ(check->SQLCheckLines.rowCount(), 1);
    EXPECT_DOUBLE_EQ(listedBalance(1001), 10); // not answered within the scan
    // Recording starts only after the scan, so the first entries show whether the receipt grid
    // painted before the stock list changed.
    PaintsAndChanges seen(check->DBGridEh1->view()->viewport(), &stock->list());
    EXPECT_TRUE(waitFor([&] { return listedBalance(1001) == 9; }));
    // Only the first two entries are compared, since more paints may follow.
    EXPECT_EQ(seen.order.mid(0, 2).join(' '), QStringLiteral("paint change")) << seen.order.join(' ').toStdString();
}

} // namespace
