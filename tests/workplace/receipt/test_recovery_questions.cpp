// The questions the login asks of a sale and a return a killed program left
// unconfirmed ("Чек напечатан на ККМ?", "Возврат напечатан на ККМ?"): a box closed
// without an answer changes nothing, and the next login asks again.
#include "tests/workplace/main/DeskStart.h"
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/ReceiptRecovery.h"
#include "data/receipt/ReturnRecovery.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/sys/TerminationSignals.h"
#include "platform/ui/QtMessageService.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "tests/workplace/support/ReceiptKeys.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/app/DeskApplication.h"
#include "workplace/main/DeskStartUp.h"
#include "workplace/main/UMainForm.h"
#include "workplace/receipt/UFormCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr int kSale = 9100;
constexpr int kReturned = 500;

CloseValues saleValues() { return CloseValues{kSale, 10000, 1, 0, 0, 10, 1, QString()}; }
CloseValues returnValues() { return CloseValues{kReturned, 20000, 1, 0, 0, 10, 1, QString()}; }

// The program killed after it asked the register to print the sale and the return:
// the sale open on its dead connection, both journals "started". The journals go
// to the paths given, else to this instance's own.
TEST(RecoveryQuestionChild, KilledWhilePrinting)
{
    const QString path = qEnvironmentVariable("KV_KILLED_DB");
    if (path.isEmpty())
        GTEST_SKIP() << "run by RecoveryQuestions";
    fb::Attachment db(dbtest::client());
    fb::ConnectOptions options;
    options.database = path;
    options.password = QStringLiteral("zolvquent");
    db.connect(options);
    fb::Transaction tr(db);
    for (const QString &sql : {QStringLiteral("insert into TBL_CHECK (ID, USER_ID) values (%1, 10)").arg(kSale),
                               QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, "
                                              "QNT_SALE, DISCOUNT_PROC) values (%1, 9001, 100, 1, 0)")
                                   .arg(kSale)}) {
        fb::Statement st(db, tr, sql);
        st.execute();
    }
    tr.commit();
    PrintedJournal sale(qEnvironmentVariable("KV_KILLED_SALE", PrintedJournal::pathFor(path)));
    PrintedJournal refund(qEnvironmentVariable("KV_KILLED_RETURN", PrintedJournal::returnPathFor(path)));
    ReceiptSnapshot snapshot;
    snapshot.lines = {ReceiptSnapshot::Line{9001, 10000, 10000, kQtyOne, 0, 1}};
    const bool written =
        sale.write({PrintedJournal::State::Started, path, saleValues(), snapshot}) && refund.write({PrintedJournal::State::Started, path, returnValues(), {}});
    ::_exit(written ? 87 : 1); // killed: no disconnect
}

// KvironDesk as main() starts it, with the real boxes and the termination signals:
// logs in and says which box it shows.
TEST(RecoveryQuestionChild, LogsInWithTheRealBoxes)
{
    if (qEnvironmentVariable("KV_LOGIN_CHILD").isEmpty())
        GTEST_SKIP() << "run by RecoveryQuestions";
    sys::TerminationSignals::install();
    ui::installWidgetMessages();
    desk::setUpApplication();
    desk::DeskApplication application;
    desk::startApplication(application);
    const std::unique_ptr<TfrmMain> window = desk::openMainWindow(application);
    new TfrmEditTableProperties(window.get());
    desk::createOtherWindows(*window);
    QTimer poll;
    QPointer<QMessageBox> told;
    QObject::connect(&poll, &QTimer::timeout, [&told] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == told)
            return;
        told = box;
        std::printf("box:%s\n", box->text().toUtf8().constData());
        std::fflush(stdout);
    });
    poll.start(20);
    QTest::keyClicks(window->edtPassword, "4711");
    window->btnEnter->click();
}

// The real boxes in place of the recorded ones while it lives; each box shown is
// closed without a button by `close`, its text kept.
class UnansweredBoxes
{
public:
    explicit UnansweredBoxes(std::function<void(QMessageBox &)> close) : previous_(ui::MessageServiceSlot::replace(&real_))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this, close] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == last_)
                return;
            last_ = box;
            texts << box->text();
            close(*box);
        });
        poll_.start(10);
    }
    ~UnansweredBoxes() { ui::MessageServiceSlot::replace(previous_); }
    UnansweredBoxes(const UnansweredBoxes &) = delete;
    UnansweredBoxes &operator=(const UnansweredBoxes &) = delete;

    QStringList texts;

private:
    ui::QtMessageService real_;
    ui::MessageService *previous_;
    QTimer poll_;
    QPointer<QMessageBox> last_;
};

class RecoveryQuestions : public DeskStart
{
protected:
    void SetUp() override
    {
        DeskStart::SetUp();
        addUser(10, "Кассир", "4711",
                rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY, Right::EN_RASHOD_VIEW, Right::EN_RASHOD_EDIT}));
        seedStockLine();
        execute("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (2, 2, 'Но-шпа')");
        execute("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN, "
                "FASOVKA) values (11, 9001, 2, 10, 10, 100, 1)");
    }

    // A sold receipt, then the program killed while it printed the sale and the return.
    void killWhilePrinting(const QString &salePath = {}, const QString &returnPath = {})
    {
        // A case before closed them with the register's number, which keeps a receipt.
        execute(QStringLiteral("update TBL_CHECK set NUM_KKM = null where ID in (%1, %2)").arg(kSale).arg(kReturned));
        execute(QStringLiteral("delete from TBL_CHECK where ID in (%1, %2)").arg(kSale).arg(kReturned));
        execute(QStringLiteral("execute block as begin "
                               "insert into TBL_CHECK (ID, USER_ID, TYPE_PAY) values (%1, 10, 1); "
                               "insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, DISCOUNT_PROC) "
                               "values (%1, 11, 100, 2, 0); "
                               "update TBL_CHECK set STATE_CHECK = 3, SUM_CHECK = 200 where ID = %1; end")
                    .arg(kReturned));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_KILLED_DB"), dbPath);
        if (!salePath.isEmpty())
            env.insert(QStringLiteral("KV_KILLED_SALE"), salePath);
        if (!returnPath.isEmpty())
            env.insert(QStringLiteral("KV_KILLED_RETURN"), returnPath);
        ASSERT_EQ(runChild(env, QStringLiteral("RecoveryQuestionChild.KilledWhilePrinting")), 87);
    }

    static int runChild(const QProcessEnvironment &env, const QString &test)
    {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
        if (!child.waitForStarted() || !child.waitForFinished(120000))
            return -1;
        return child.exitCode();
    }

    void startScreens()
    {
        start();
        new TfrmEditTableProperties(window.get());
        screens = desk::createScreens(*window);
        window->show();
    }
    void logout()
    {
        window->sPageControl1->setCurrentIndex(int(tabs::Tab::Enter));
        QApplication::processEvents();
    }

    // Nothing changed: the sale open with its line and its stock reserved, the sold
    // receipt still sold, both journals still "started".
    void expectUndecided()
    {
        EXPECT_EQ(scalarOf(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kSale)).toInt(), 1);
        EXPECT_EQ(scalarOf(QStringLiteral("select count(*) from TBL_CHECK_LINES where CHECK_ID = %1").arg(kSale)).toInt(), 1);
        EXPECT_DOUBLE_EQ(scalarOf("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 1);
        EXPECT_EQ(scalarOf(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kReturned)).toInt(), 3);
        for (const QString &path : {PrintedJournal::pathFor(dbPath), PrintedJournal::returnPathFor(dbPath)}) {
            const std::optional<PrintedJournal::Entry> entry = PrintedJournal(path).read();
            ASSERT_TRUE(entry.has_value()) << path.toStdString();
            EXPECT_EQ(entry->state, PrintedJournal::State::Started);
        }
    }

    // The next login asks both again; "Да" closes the sale and completes the return.
    void expectAskedAgainAndDecided()
    {
        messages.shown.clear();
        messages.answer(ui::Button::Yes);
        messages.answer(ui::Button::Yes);
        login("4711");
        const QStringList texts = messages.texts();
        EXPECT_TRUE(texts.contains(receipt::recoveryQuestionText(saleValues(), 0))) << texts.join("|").toStdString();
        EXPECT_TRUE(texts.contains(receipt::returnQuestionText(returnValues(), 0))) << texts.join("|").toStdString();
        EXPECT_EQ(scalarOf(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kSale)).toInt(), 3);
        EXPECT_DOUBLE_EQ(scalarOf("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 9);
        EXPECT_DOUBLE_EQ(scalarOf("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 0);
        EXPECT_EQ(scalarOf(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kReturned)).toInt(), 4);
        EXPECT_FALSE(PrintedJournal(PrintedJournal::pathFor(dbPath)).read().has_value());
        EXPECT_FALSE(PrintedJournal(PrintedJournal::returnPathFor(dbPath)).read().has_value());
    }

    DeskScreens screens;
};

void pressEscape(QMessageBox &box) { QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Escape); }
void closeButton(QMessageBox &box) { box.close(); }

// The questions left by Escape, by the box's close button, or unanswered as the
// recording service scripts it: the sale and the return stay as they were.
TEST_F(RecoveryQuestions, AQuestionClosedWithoutAnAnswerChangesNothing)
{
    startScreens();
    const struct
    {
        const char *way;
        void (*close)(QMessageBox &); // a real box; none: the recorded one
    } cases[] = {{"Escape", pressEscape}, {"the close button", closeButton}, {"recorded", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        killWhilePrinting(PrintedJournal::pathFor(dbPath), PrintedJournal::returnPathFor(dbPath));
        QStringList asked;
        if (c.close) {
            UnansweredBoxes boxes(c.close);
            login("4711");
            asked = boxes.texts;
        } else {
            messages.shown.clear();
            messages.closeUnanswered();
            messages.closeUnanswered();
            login("4711");
            asked = messages.texts();
        }
        EXPECT_EQ(activeTab(), "Чек кассы");
        EXPECT_TRUE(asked.contains(receipt::recoveryQuestionText(saleValues(), 0))) << asked.join("|").toStdString();
        EXPECT_TRUE(asked.contains(receipt::returnQuestionText(returnValues(), 0))) << asked.join("|").toStdString();
        expectUndecided();
        logout();
        expectAskedAgainAndDecided();
        logout();
    }
}

// A sale left undecided keeps the journal through the working day: the next
// payment asks its question again first, and pays only once it is answered.
TEST_F(RecoveryQuestions, AnUndecidedSaleIsAskedAgainBeforeTheNextPayment)
{
    startScreens();
    killWhilePrinting(PrintedJournal::pathFor(dbPath), PrintedJournal::returnPathFor(dbPath));
    messages.closeUnanswered();
    messages.closeUnanswered();
    login("4711");
    ASSERT_EQ(activeTab(), "Чек кассы");
    TfrmCheck &check = *screens.check;
    ASSERT_TRUE(receiptkeys::scan(check, "4600000000015"));
    const int next = check.Tag;
    ASSERT_GT(next, 0);

    messages.shown.clear();
    messages.closeUnanswered();
    check.btnPay->click();
    ASSERT_EQ(messages.texts(), QStringList{receipt::recoveryQuestionText(saleValues(), 0)});
    EXPECT_EQ(check.Tag, next) << "not paid";
    EXPECT_EQ(scalarOf(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(next)).toInt(), 1);
    EXPECT_EQ(scalarOf(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kSale)).toInt(), 1);
    const std::optional<PrintedJournal::Entry> kept = PrintedJournal(PrintedJournal::pathFor(dbPath)).read();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->close.checkId, kSale);

    messages.shown.clear();
    messages.answer(ui::Button::Yes);
    check.btnPay->click();
    EXPECT_EQ(messages.texts().first(), receipt::recoveryQuestionText(saleValues(), 0));
    EXPECT_EQ(scalarOf(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kSale)).toInt(), 3);
    EXPECT_EQ(scalarOf(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(next)).toInt(), 3);
    EXPECT_EQ(check.Tag, 0);
    EXPECT_FALSE(PrintedJournal(PrintedJournal::pathFor(dbPath)).read().has_value());
}

// The program ended by SIGTERM while the sale's question is open (a real child
// process): the questions stay unanswered, and the next start asks again.
TEST_F(RecoveryQuestions, TheProgramQuittingWhileTheQuestionIsOpenChangesNothing)
{
    killWhilePrinting();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_LOGIN_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("KVIRON_SERVER_ADDRESS"), QStringLiteral("127.0.0.1:1"));
    QProcess desk;
    desk.setProcessEnvironment(env);
    desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    desk.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RecoveryQuestionChild.LogsInWithTheRealBoxes")});
    ASSERT_TRUE(desk.waitForStarted());
    QByteArray shown;
    while (!shown.contains("Чек напечатан на ККМ?") && desk.waitForReadyRead(120000))
        shown += desk.readAllStandardOutput();
    ASSERT_TRUE(shown.contains("Чек напечатан на ККМ?")) << shown.toStdString();
    ::kill(pid_t(desk.processId()), SIGTERM);
    ASSERT_TRUE(desk.waitForFinished(60000));
    EXPECT_EQ(desk.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(desk.exitCode(), 0) << shown.toStdString();

    expectUndecided();
    startScreens();
    expectAskedAgainAndDecided();
}

} // namespace
