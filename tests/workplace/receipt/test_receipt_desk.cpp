// The sale from the login on, in KvironDesk's main window with the receipt screen
// in its tab.
#include "tests/workplace/main/DeskStart.h"
#include "tests/workplace/support/ReceiptKeys.h"
#include "data/db/UData.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/ReceiptRecovery.h"
#include "data/settings/SettingsStore.h"
#include "tests/support/dbtest/LoopbackServer.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/main/ReceiptSettingsLink.h"
#include "workplace/config/UFormConfig.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskModel.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <utility>

namespace {

// Desk tests that start the whole main window from DeskStart and embed the receipt screen into its
// tab by hand.
class ReceiptDesk : public DeskStart
{
protected:
    // The receipt screen put into its tab, as the program's start does.
    void embedReceipt()
    {
        TfrmMain &main = *window;
        // The screen works on the main window's own database connection, so it shares that
        // connection's fate when it is lost.
        check = new TfrmCheck(main.data()->DB);
        CheckLinks links;
        desk::linkSettingsView(links, *main.model());
        // A scan looks up the first stock line whose EAN13 equals the text in a short transaction
        // of its own, committed before the line is added; an unknown code adds nothing.
        links.searchStock = [this, &main](const QString &text) {
            fb::Transaction tr(main.data()->DB);
            fb::Statement find(main.data()->DB, tr, "select first 1 ID from TBL_PRIHOD_DOC_LINES where EAN13 = :EAN13");
            find.setParam("EAN13", text);
            const QVariant id = find.executeScalar();
            find.close();
            tr.commit();
            if (!id.isNull())
                check->AddStockLine(id.toInt(), 1);
        };
        // The screen learns whether its tab is the active one by asking the main window each time.
        links.isTabActive = [&main] { return main.activeTab() == tabs::Tab::Check; };
        links.connectionLost = [&main] { main.connectionLost(); };
        // The links are set before the screen is handed to the window.
        check->setLinks(std::move(links));
        main.setWorkForm(tabs::Tab::Check, check);
    }
    QVariant scalar(const QString &sql)
    {
        // Each query runs in a fresh transaction that is committed at once, so it sees what the
        // screen has committed so far.
        fb::Transaction tr(window->data()->DB);
        fb::Statement st(window->data()->DB, tr, sql);
        const QVariant value = st.executeScalar();
        st.close();
        tr.commit();
        return value;
    }

    // A sale the register printed before the program was killed is closed at the next
    // login, and the cashier is told. `journalPath` is where the killed program kept it.
    void expectPrintedReceiptClosedAtLogin(const QString &journalPath)
    {
        addUser(10, "Кассир", "4711", rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY}));
        seedStockLine();
        // Its lines in a receipt that outlives the connection that wrote it (a killed
        // program's own receipt is the child-process case of the payment tests).
        execute("execute block as begin "
                "insert into TBL_CHECK (ID, USER_ID, STATE_CHECK) values (9100, 10, 2); "
                "insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, DISCOUNT_PROC) "
                "values (9100, 9001, 100, 1, 0); end");
        PrintedJournal::Entry entry;
        entry.state = PrintedJournal::State::Printed;
        entry.database = dbPath;
        // The close values carry receipt 9100 and register number 54321, which the assertions
        // below expect in TBL_CHECK.
        entry.close = CloseValues{9100, 10000, 1, 0, 0, 10, 1, QStringLiteral("54321")};
        // The journal is written before start(), so the login finds it and closes the sale.
        ASSERT_TRUE(PrintedJournal(journalPath).write(entry));
        start();
        embedReceipt();
        window->show();
        login("4711");
        ASSERT_EQ(activeTab(), "Чек кассы");
        EXPECT_TRUE(messages.texts().contains(receipt::recoveryClosedText(entry.close))) << messages.texts().join("|").toStdString();
        EXPECT_EQ(scalarOf("select STATE_CHECK from TBL_CHECK where ID = 9100").toInt(), 3);
        EXPECT_EQ(scalarOf("select NUM_KKM from TBL_CHECK where ID = 9100").toString(), "54321");
        // The journal is removed once the sale is closed.
        EXPECT_FALSE(QFile::exists(journalPath));
        // The journal at the database's current path is also empty, which covers the case where
        // the entry came from the other path.
        EXPECT_FALSE(PrintedJournal(PrintedJournal::pathFor(dbPath)).read().has_value());
    }

    TfrmCheck *check = nullptr;
};

TEST_F(ReceiptDesk, CashierLogsInScansAndPays)
{
    addUser(10, "Кассир", "4711", rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY}));
    seedStockLine();
    start();
    embedReceipt();
    window->show();
    // The password is typed key by key and the enter button clicked, as a cashier would do it.
    QTest::keyClicks(window->edtPassword, "4711");
    window->btnEnter->click();
    ASSERT_EQ(activeTab(), "Чек кассы");
    ASSERT_TRUE(check->isVisible());

    ASSERT_TRUE(receiptkeys::scan(*check, "4600000000015"));
    const int id = check->Tag;
    ASSERT_GT(id, 0);
    QTest::keyClicks(check->edtNal, "150");
    // Worked numbers: 150 tendered gives 50,00 change, so the single scanned pack comes to 100.
    EXPECT_EQ(check->lblSdacha->text(), "50,00");
    check->btnPay->click();

    EXPECT_EQ(scalar(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(id)).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("select USER_ID from TBL_CHECK where ID = %1").arg(id)).toInt(), 10);
    EXPECT_EQ(scalar(QStringLiteral("select TYPE_PAY from TBL_CHECK where ID = %1").arg(id)).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select NUM_KKM from TBL_CHECK where ID = %1").arg(id)).toString(), "54321");
    // Paying takes the one pack off the balance, from 10 down to 9, and releases its reservation.
    EXPECT_DOUBLE_EQ(scalar("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 9);
    EXPECT_DOUBLE_EQ(scalar("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 0);
    // The last box is the register's printed receipt with the signature line.
    EXPECT_TRUE(messages.texts().last().contains("Фармацевт _________ Кассир")) << messages.texts().last().toStdString();
    // After paying, the screen lets go of the receipt and shows an empty total.
    EXPECT_EQ(check->Tag, 0);
    EXPECT_EQ(check->lblSummCheck->text(), "0,00");
}

} // namespace

namespace {

TEST_F(ReceiptDesk, LogoutDeletesTheOpenReceiptAndKeepsAHeldOne)
{
    addUser(10, "Кассир", "4711", rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY}));
    seedStockLine();
    // A held receipt of the same cashier, in state 2, that logging out must keep.
    execute("insert into TBL_CHECK (ID, USER_ID, STATE_CHECK) values (9001, 10, 2)");
    start();
    embedReceipt();
    window->show();
    window->edtPassword->setText("4711");
    window->btnEnter->click();
    ASSERT_EQ(activeTab(), "Чек кассы") << messages.texts().join("|").toStdString();
    ASSERT_TRUE(check->isVisible());
    check->AddStockLine(9001, 2);
    const int id = check->Tag;
    ASSERT_GT(id, 0);
    // Reserving 2 takes the free balance from 10 to 8.
    EXPECT_DOUBLE_EQ(scalar("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 8);
    EXPECT_TRUE(check->confirmLogout());
    // Switching to the login tab is what performs the logout.
    window->sPageControl1->setCurrentIndex(int(tabs::Tab::Enter)); // the cashier clicks "Выход"

    // A separate attachment sees only committed data, which proves the deletion and the released
    // stock were committed.
    fb::Attachment other(dbtest::client());
    fb::ConnectOptions options;
    options.database = dbPath;
    options.password = QStringLiteral("zolvquent");
    other.connect(options);
    fb::Transaction tr(other);
    auto value = [&](const QString &sql) {
        fb::Statement st(other, tr, sql);
        return st.executeScalar();
    };
    EXPECT_EQ(value(QStringLiteral("select count(*) from TBL_CHECK where ID = %1").arg(id)).toInt(), 0);
    EXPECT_EQ(value("select STATE_CHECK from TBL_CHECK where ID = 9001").toInt(), 2);
    EXPECT_DOUBLE_EQ(value("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 10);
    EXPECT_DOUBLE_EQ(value("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 0);
    tr.commit();
}

} // namespace

namespace {

// The connection killed under the receipt: one message, back to the login, and the
// next login works again.
TEST_F(ReceiptDesk, LostConnectionReturnsToTheLogin)
{
    addUser(10, "Кассир", "4711", rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY}));
    seedStockLine();
    start();
    embedReceipt();
    window->show();
    login("4711");
    ASSERT_EQ(activeTab(), "Чек кассы");
    check->AddStockLine(9001, 1);
    ASSERT_GT(check->Tag, 0);
    // current_connection is the desk's own attachment, because scalar() runs on the window's
    // connection.
    const int connection = scalar("select current_connection from RDB$DATABASE").toInt();
    // Deleting a row from MON$ATTACHMENTS ends that attachment on the server, so the desk's next
    // statement fails.
    execute(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = %1").arg(connection));
    const qsizetype before = messages.shown.size();

    check->AddStockLine(9001, 1);
    // However many statements fail, the cashier sees exactly one message.
    ASSERT_EQ(messages.shown.size() - before, 1) << messages.texts().join("|").toStdString();
    EXPECT_EQ(messages.shown.last().text, "Потеряна связь с базой данных. Войдите в программу снова.");
    EXPECT_EQ(activeTab(), "Выход");
    EXPECT_FALSE(check->isVisible());
    EXPECT_FALSE(window->data()->isConnected());

    login("4711");
    ASSERT_EQ(activeTab(), "Чек кассы") << messages.texts().join("|").toStdString();
    EXPECT_TRUE(window->data()->isConnected());
    check->AddStockLine(9001, 1);
    EXPECT_GT(check->Tag, 0);
    // The receipt started after logging in again holds only the line added since then.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TBL_CHECK_LINES where CHECK_ID = %1").arg(check->Tag)).toInt(), 1);
}

TEST_F(ReceiptDesk, PrintedReceiptOfAKilledProgramClosedAtLogin) { expectPrintedReceiptClosedAtLogin(PrintedJournal::pathFor(dbPath)); }

// The same left by the earlier version in its one journal of the database.
TEST_F(ReceiptDesk, PrintedReceiptInTheEarlierVersionsJournalClosedAtLogin)
{
    // The journal placed at the database file's absolute path with ".receipt" appended is also
    // found and closed at login.
    expectPrintedReceiptClosedAtLogin(QFileInfo(dbPath).absoluteFilePath() + QStringLiteral(".receipt"));
}

} // namespace

namespace {

// The recorded boxes; the test register's receipt (its box, shown while it prints)
// is the moment `atPrint` runs.
class BoxesAtThePrint : public ui::RecordingMessageService
{
public:
    // Every box is recorded as usual; the receipt box containing "Фармацевт" first runs the
    // pending callback.
    std::optional<ui::Button> ask(const ui::Message &message) override
    {
        // std::exchange clears atPrint before the call, so the callback runs at most once even if
        // it leads to further boxes.
        if (atPrint && message.text.contains(QStringLiteral("Фармацевт")))
            std::exchange(atPrint, {})();
        return RecordingMessageService::ask(message);
    }

    std::function<void()> atPrint;
};

// The connection to the shared database dropped while the register prints (its
// attachment deleted from a second SYSDBA attachment): the close fails, the cashier
// sees one Russian message, and the next login closes the printed sale once.
TEST_F(ReceiptDesk, ConnectionLostDuringTheCloseShowsOneRussianMessage)
{
    const dbtest::LoopbackServer server = dbtest::LoopbackServer::probe();
    // The test needs a reachable server and goes no further without one.
    DBTEST_REQUIRE_SERVER(server);
    addUser(10, "Кассир", "4711", rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY}));
    seedStockLine();
    // The seeded database in place of a new one on the server.
    dbtest::ServerDatabase shared(server);
    // The helper's own attachment is dropped so its database file can be replaced by the seeded
    // copy.
    shared.attachment().disconnect();
    ASSERT_TRUE(QFile::remove(shared.localPath()));
    ASSERT_TRUE(QFile::copy(dbPath, shared.localPath()));
    QFile::setPermissions(shared.localPath(), QFileDevice::Permissions(0x6666));
    {
        // Points the desk's settings at the server database as SYSDBA; the store is closed at the
        // end of the block, before start().
        SettingsStore store(SettingsStoreOptions{folder.path(), QString::fromLatin1(kDeskSettingsRoot), "KASSA1", {}, nullptr});
        ASSERT_TRUE(store.SetParam("DBParams_KASSA1", "DBName", shared.serverName()));
        ASSERT_TRUE(store.SetParam("DBParams_KASSA1", "DBUser", "SYSDBA"));
        ASSERT_TRUE(store.SetParam("DBParams_KASSA1", "DBPassword", server.password));
    }
    fb::Attachment admin(dbtest::client());
    // The admin attachment stays alive through the test, and the delete below spares it through
    // current_connection.
    admin.connect(shared.options());
    sys::ScopedFake<ui::MessageServiceSlot, BoxesAtThePrint> boxes;

    start();
    embedReceipt();
    window->show();
    login("4711");
    ASSERT_EQ(activeTab(), "Чек кассы") << boxes.texts().join("|").toStdString();
    ASSERT_TRUE(receiptkeys::scan(*check, "4600000000015"));
    const int id = check->Tag;
    ASSERT_GT(id, 0);
    boxes.atPrint = [&admin] {
        // Removes every user attachment except the admin's, the desk's included, while the
        // register's receipt box is up.
        dbtest::execute(admin, {QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection "
                                               "and MON$SYSTEM_FLAG = 0")});
    };
    const qsizetype before = boxes.shown.size();
    check->btnPay->click();
    // Lets any handling queued by the failure run before the boxes are counted.
    QCoreApplication::processEvents();

    const QStringList shown = boxes.texts().mid(before);
    // Exactly two boxes follow the click: the register's receipt, then one lost-connection
    // message.
    ASSERT_EQ(shown.size(), 2) << shown.join("|").toStdString();
    EXPECT_TRUE(shown[0].contains("Фармацевт")) << "the register's receipt";
    EXPECT_EQ(shown[1], "Потеряна связь с базой данных. Войдите в программу снова.");
    EXPECT_EQ(activeTab(), "Выход");
    // The printed but unclosed sale stays in the journal kept for the server database's name.
    const std::optional<PrintedJournal::Entry> kept = PrintedJournal(PrintedJournal::pathFor(shared.serverName())).read();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->state, PrintedJournal::State::Printed);
    EXPECT_EQ(kept->close.checkId, id);

    login("4711");
    ASSERT_EQ(activeTab(), "Чек кассы") << boxes.texts().join("|").toStdString();
    EXPECT_TRUE(boxes.texts().contains(receipt::recoveryClosedText(kept->close))) << boxes.texts().join("|").toStdString();
    const auto value = [&admin](const QString &sql) { return dbtest::scalar(admin, sql); };
    EXPECT_EQ(value(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(id)).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("select NUM_KKM from TBL_CHECK where ID = %1").arg(id)).toString(), "54321");
    // Only one receipt is in state 3, so the printed sale was closed once and not twice.
    EXPECT_EQ(value("select count(*) from TBL_CHECK where STATE_CHECK = 3").toInt(), 1);
    // The stock was taken off once: balance 9 from 10, with nothing left reserved.
    EXPECT_DOUBLE_EQ(value("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 9);
    EXPECT_DOUBLE_EQ(value("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 0);
}

} // namespace
