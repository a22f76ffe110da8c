// A payment killed between the confirmed print and the commit, and the start after it.
#include "data/receipt/PaymentSteps.h"
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/ReceiptPayment.h"
#include "data/receipt/ReceiptRecovery.h"
#include "drivers/UDeviceWait.h"
#include "platform/automation/emulators/Emulators.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "workplace/payment/KKMFiscalRegister.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The receipt the child creates and pays, and that recovery must report.
constexpr int kCheckId = 601;
// The serial that recovery is expected to write into NUM_KKM; it is also passed when an
// unconfirmed print is accepted.
const QString kSerial = QStringLiteral("0012345678");

// One stock line, 9001, with 10 units at a pack size of 1, which the child's receipt sells from.
void seed(dbtest::TestDatabase &db)
{
    db.execute({QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (9001, '1', current_date)"),
                QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (9001, 9001, 'Анальгин')"),
                QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, "
                               "PRICE_ROZN, FASOVKA) values (9001, 9001, 9001, 10, 10, 100, 1)")});
}

// Runs the child below on the database; answers its exit code.
int runChild(const QString &path, const QString &mode, int abortAt)
{
    // The child is this same test binary filtered down to PaymentChild. It gets the database path,
    // mode and abort step through environment variables, and -1 means it failed to start or did
    // not finish within two minutes.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_PAY_CHILD_DB"), path);
    env.insert(QStringLiteral("KV_PAY_CHILD_MODE"), mode);
    env.insert(QStringLiteral("KVIRON_ABORT_AT_PAYMENT_STEP"), QString::number(abortAt));
    child.setProcessEnvironment(env);
    // The child's error output appears in this test's output.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PaymentChild.PaysOnItsOwnConnection")});
    if (!child.waitForStarted() || !child.waitForFinished(120000))
        return -1;
    return child.exitCode();
}

// The workstation killed in the middle: opens a receipt on its own connection and
// pays it through the emulated register ("pay"), or leaves it open ("open").
TEST(PaymentChild, PaysOnItsOwnConnection)
{
    const QString path = qEnvironmentVariable("KV_PAY_CHILD_DB");
    // Without the path variable the test was not started by runChild, so it is skipped.
    if (path.isEmpty())
        GTEST_SKIP() << "run by PaymentCrash";
    ui::ScopedMessageFake messages;
    ScopedDeviceTimeFake deviceTime;
    fb::Attachment db(dbtest::client());
    fb::ConnectOptions options;
    options.database = path;
    options.password = QStringLiteral("zolvquent");
    db.connect(options);
    fb::Transaction tr(db);
    for (const QString &sql : {QStringLiteral("insert into TBL_CHECK (ID, USER_ID) values (%1, 1)").arg(kCheckId),
                               QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, "
                                              "QNT_SALE, DISCOUNT_PROC) values (%1, 9001, 100, 2, 0)").arg(kCheckId)}) {
        fb::Statement st(db, tr, sql);
        st.execute();
    }
    // commitRetaining makes the receipt and its line visible to other connections while keeping tr
    // open for the payment.
    tr.commitRetaining();
    if (qEnvironmentVariable("KV_PAY_CHILD_MODE") == QLatin1String("open"))
        ::_exit(87); // killed with the receipt open
    ReceiptToPay receipt;
    receipt.checkId = kCheckId;
    receipt.lines = {PaymentLine{QStringLiteral("Анальгин"), 10000, 2 * kQtyOne, 8 * kQtyOne, 0}};
    receipt.totals = ReceiptTotals{20000, 20000, 1};
    receipt.payTypeId = 1;
    receipt.user = ReceiptUser{1, QStringLiteral("Иванова"), true, true, false};
    ReceiptSettings settings;
    settings.useKKM = true;
    settings.typeKKM = 1;
    settings.portKKM = QStringLiteral("COM1");
    settings.baudRate = QStringLiteral("115200");
    settings.timeoutKKM = 50;
    PrintedReceiptMemo memo;
    // The journal path is derived from the database path, so the later start finds the same file.
    PrintedJournal journal(PrintedJournal::pathFor(path));
    ReceiptPayment payment(db, tr, memo, journal);
    // If pay returns, the child exits with 0 or 1. The tests expect 86 instead, so each run must
    // end inside pay at the abort step.
    const PaymentResult result = payment.pay(receipt, settings, &KKMFiscalRegister::create);
    ::_exit(result.outcome == PaymentOutcome::Closed ? 0 : 1);
}

class PaymentCrash : public ::testing::Test
{
protected:
    QVariant value(const QString &sql) { return db.scalar(sql); }
    int state() { return value(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kCheckId)).toInt(); }

    dbtest::TestDatabase db = schematest::templateCopy();
};

TEST_F(PaymentCrash, KilledAtEachStepEndsClosedOnceWithItsNumber)
{
    struct Case {
        PaymentStep step;
        ReceiptRecovery::Report::Kind found;
    };
    // Each step the child stops at is paired with the report kind the next start must give.
    const Case cases[] = {{PaymentStep::PrintConfirmed, ReceiptRecovery::Report::Unconfirmed},
                          {PaymentStep::JournalPrinted, ReceiptRecovery::Report::ClosedPrinted},
                          {PaymentStep::CloseExecuted, ReceiptRecovery::Report::ClosedPrinted},
                          {PaymentStep::CloseCommitted, ReceiptRecovery::Report::AlreadyClosed}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.step));
        // A fresh database for each case, so no earlier case's receipt or journal can affect the
        // next.
        dbtest::TestDatabase base = schematest::templateCopy();
        seed(base);
        ASSERT_EQ(runChild(base.path(), QStringLiteral("pay"), int(c.step)), 86);

        // The next start.
        fb::Attachment later(dbtest::client());
        later.connect(base.options());
        PrintedJournal journal(PrintedJournal::pathFor(base.path()));
        ReceiptRecovery recovery(later, journal);
        ReceiptRecovery::Report report = recovery.closeRecordedReceipt();
        EXPECT_EQ(report.kind, c.found);
        EXPECT_EQ(report.receipt.checkId, kCheckId);
        // For an unconfirmed print, the question names the receipt, and orphan deletion skips it
        // while the journal still records it. Answering yes then closes it with the serial.
        if (report.kind == ReceiptRecovery::Report::Unconfirmed) {
            EXPECT_TRUE(receipt::recoveryQuestionText(report.receipt, 0).contains(QString::number(kCheckId)));
            EXPECT_EQ(recovery.deleteOrphanedReceipts(), 0); // the journal keeps it
            report = recovery.decideUnconfirmed(true, kSerial);
            EXPECT_EQ(report.kind, ReceiptRecovery::Report::ClosedPrinted);
        }
        // Recovery clears the journal once the receipt is closed.
        EXPECT_FALSE(journal.read().has_value());
        EXPECT_EQ(base.scalar(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kCheckId)).toInt(), 3);
        EXPECT_EQ(base.scalar(QStringLiteral("select NUM_KKM from TBL_CHECK where ID = %1").arg(kCheckId)).toString(), kSerial);
        EXPECT_EQ(base.scalar("select count(*) from TBL_CHECK").toInt(), 1);
        // A balance of 8 is the 10 seeded minus the 2 sold, with nothing left reserved.
        EXPECT_DOUBLE_EQ(base.scalar("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 8);
        EXPECT_DOUBLE_EQ(base.scalar("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 0);
        // A second start finds nothing to do.
        EXPECT_EQ(recovery.closeRecordedReceipt().kind, ReceiptRecovery::Report::Nothing);
        EXPECT_EQ(recovery.deleteOrphanedReceipts(), 0);
    }
}

TEST_F(PaymentCrash, UnconfirmedPrintNotPrintedIsDeletedAtTheStart)
{
    seed(db);
    ASSERT_EQ(runChild(db.path(), QStringLiteral("pay"), int(PaymentStep::PrintConfirmed)), 86);
    fb::Attachment later(dbtest::client());
    later.connect(db.options());
    PrintedJournal journal(PrintedJournal::pathFor(db.path()));
    ReceiptRecovery recovery(later, journal);
    ASSERT_EQ(recovery.closeRecordedReceipt().kind, ReceiptRecovery::Report::Unconfirmed);
    // Answering no leaves the receipt to be removed as an orphan, which returns the stock to its
    // full 10.
    recovery.decideUnconfirmed(false, {});
    EXPECT_EQ(recovery.deleteOrphanedReceipts(), 1);
    EXPECT_EQ(value("select count(*) from TBL_CHECK").toInt(), 0);
    EXPECT_DOUBLE_EQ(value("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 10);
}

// A receipt left open by a killed program gives its stock back at the next start;
// the open receipt of a live connection stays.
TEST_F(PaymentCrash, OrphanedOpenReceiptsAreDeletedLiveOnesKept)
{
    seed(db);
    // Receipt 700 is inserted through this test's connection, which stays open, and reserves 1
    // unit. The child then reserves 2 more and exits, so the reservation reads 3.
    db.execute({QStringLiteral("insert into TBL_CHECK (ID, USER_ID) values (700, 1)"),
                QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, "
                               "DISCOUNT_PROC) values (700, 9001, 100, 1, 0)")});
    ASSERT_EQ(runChild(db.path(), QStringLiteral("open"), 0), 87);
    EXPECT_DOUBLE_EQ(value("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 3);

    fb::Attachment later(dbtest::client()); // the next start of the killed workstation
    later.connect(db.options());
    PrintedJournal journal(PrintedJournal::pathFor(db.path()));
    ReceiptRecovery recovery(later, journal);
    EXPECT_EQ(recovery.closeRecordedReceipt().kind, ReceiptRecovery::Report::Nothing);
    // Only the child's receipt is deleted, so a balance of 9 and a reservation of 1 remain for
    // receipt 700's single unit.
    EXPECT_EQ(recovery.deleteOrphanedReceipts(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from TBL_CHECK where ID = %1").arg(kCheckId)).toInt(), 0);
    EXPECT_EQ(value("select count(*) from TBL_CHECK where ID = 700").toInt(), 1);
    EXPECT_DOUBLE_EQ(value("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 9);
    EXPECT_DOUBLE_EQ(value("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 1);
}

} // namespace
