// A payment killed between the confirmed print and the commit, and the start after it.
#include "data/naklad/NakladSql.h"
#include "data/receipt/HeldReceipts.h"
#include "data/receipt/PaymentSteps.h"
#include "data/receipt/PrintMark.h"
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/ReceiptPayment.h"
#include "data/receipt/ReceiptRecovery.h"
#include "drivers/UDeviceWait.h"
#include "platform/automation/emulators/Emulators.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/dbtest/LoopbackServer.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "tests/support/schema/ServerTemplate.h"
#include "workplace/payment/KKMFiscalRegister.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// The receipt id a child pays by default and the file tests read back; the server cases use other
// ids so several receipts can share one database.
constexpr int kCheckId = 601;
// The register number that closed receipts are expected to carry in NUM_KKM.
const QString kSerial = QStringLiteral("0012345678");

void seed(dbtest::TestDatabase &db)
{
    db.execute({QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (9001, '1', current_date)"),
                QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (9001, 9001, 'Анальгин')"),
                QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, "
                               "PRICE_ROZN, FASOVKA) values (9001, 9001, 9001, 10, 10, 100, 1)")});
}

// A second batch of the same goods, for a sale that must not wait for the first one's.
void seedSecondBatch(dbtest::TestDatabase &db)
{
    db.execute({QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, "
                               "PRICE_ROZN, FASOVKA) values (9002, 9001, 9001, 10, 10, 100, 1)")});
}

// The child below on a database, started with its settings in the environment.
struct ChildRun
{
    // The database path, or the server's name for it, that the child connects to.
    QString database;
    QString mode;    // "pay", "open", "recover"
    int abortAt = 0; // KVIRON_ABORT_AT_PAYMENT_STEP
    int holdAt = 0;  // KVIRON_HOLD_AT_PAYMENT_STEP
    // checkId and stockLine go into the receipt and line that the child inserts.
    int checkId = kCheckId;
    int stockLine = 9001;
    QString password;    // empty: the embedded default
    QString programDir;  // where a server database's journal lives
    QString computer;    // KVIRON_COMPUTER_NAME; empty: this computer's
    bool printed = true; // the answer to the unconfirmed print
};

// Every setting reaches the child through environment variables. The child is this same test
// binary, limited by a gtest filter to PaymentChild.PaysOnItsOwnConnection, which skips itself
// when KV_PAY_CHILD_DB is unset.
std::unique_ptr<QProcess> startChild(const ChildRun &run)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_PAY_CHILD_DB"), run.database);
    env.insert(QStringLiteral("KV_PAY_CHILD_MODE"), run.mode);
    env.insert(QStringLiteral("KV_PAY_CHILD_CHECK"), QString::number(run.checkId));
    env.insert(QStringLiteral("KV_PAY_CHILD_LINE"), QString::number(run.stockLine));
    env.insert(QStringLiteral("KV_PAY_CHILD_PRINTED"), run.printed ? QStringLiteral("1") : QStringLiteral("0"));
    // Empty optional settings are left out of the environment, so the child falls back to its
    // defaults.
    if (!run.password.isEmpty())
        env.insert(QStringLiteral("KV_PAY_CHILD_PASSWORD"), run.password);
    if (!run.programDir.isEmpty())
        env.insert(QStringLiteral("KVIRON_PROGRAM_DIR"), run.programDir);
    if (!run.computer.isEmpty())
        env.insert(QStringLiteral("KVIRON_COMPUTER_NAME"), run.computer);
    env.insert(QStringLiteral("KVIRON_ABORT_AT_PAYMENT_STEP"), QString::number(run.abortAt));
    env.insert(QStringLiteral("KVIRON_HOLD_AT_PAYMENT_STEP"), QString::number(run.holdAt));
    child->setProcessEnvironment(env);
    // The child's stderr passes through to this process, while its stdout stays readable for
    // holdChild.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PaymentChild.PaysOnItsOwnConnection")});
    return child;
}

// Runs the child to its end; answers its exit code.
int runChild(const ChildRun &run)
{
    const std::unique_ptr<QProcess> child = startChild(run);
    // A child that fails to start, or to finish within 120 seconds, gives -1, which matches no
    // expected exit code.
    if (!child->waitForStarted() || !child->waitForFinished(120000))
        return -1;
    return child->exitCode();
}

// Shorthand for a run with only the database, mode and abort step set.
int runChild(const QString &path, const QString &mode, int abortAt)
{
    ChildRun run;
    run.database = path;
    run.mode = mode;
    run.abortAt = abortAt;
    return runChild(run);
}

// Starts the child and waits until it holds at its step, still running.
std::unique_ptr<QProcess> holdChild(const ChildRun &run)
{
    // Reads stdout until a chunk contains "held"; if reading stops or times out first, nullptr
    // comes back and the caller's ASSERT fails.
    std::unique_ptr<QProcess> child = startChild(run);
    while (child->waitForReadyRead(120000))
        if (child->readAllStandardOutput().contains("held"))
            return child;
    return nullptr;
}

// A real kill of a held child.
void killChild(QProcess &child)
{
    ::kill(pid_t(child.processId()), SIGKILL);
    // The SIGKILL above ends the child with no cleanup at all, as a crash would, and the wait
    // reaps it.
    child.waitForFinished(30000);
}

// The exit code of a "recover" child: what the start found, then what the decision did.
int recoveryCode(ReceiptRecovery::Report::Kind found, ReceiptRecovery::Report::Kind decided = ReceiptRecovery::Report::Nothing)
{
    // Packs both kinds into one exit code, 20 + 5 × found + decided, so found 2 with decided 1
    // gives 31. Codes stay apart only while every decided kind is below 5. The default of Nothing
    // lets callers that expect no decision pass a single kind.
    return 20 + 5 * int(found) + int(decided);
}

// A printed sale as the earlier version kept it: one journal beside the database,
// the receipt without its lines. Answers the file.
QString writeEarlierJournal(const QString &database, const CloseValues &c)
{
    // The journal sits beside the database, named by its absolute path plus ".receipt", so there
    // is one per database.
    QFile file(QFileInfo(database).absoluteFilePath() + QStringLiteral(".receipt"));
    // Answers an empty name when the file cannot be opened, which the callers assert against.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Key=value lines closed by "end", with the percent written to two decimals.
    file.write(QStringLiteral("state=printed\ndatabase=%1\ncheck=%2\nsum=%3\npositions=%4\npercent=%5\n"
                              "discount=%6\nuser=%7\npaytype=%8\nkkm=%9\nend\n")
                   .arg(database)
                   .arg(c.checkId)
                   .arg(c.sum)
                   .arg(c.positions)
                   .arg(QString::number(c.discountPercent, 'f', 2))
                   .arg(c.discount)
                   .arg(c.userId)
                   .arg(c.payType)
                   .arg(c.numKKM)
                   .toUtf8());
    return file.fileName();
}

// The workstation killed in the middle: opens a receipt on its own connection and
// pays it through the emulated register ("pay"), or leaves it open ("open").
TEST(PaymentChild, PaysOnItsOwnConnection)
{
    // Only a run started by startChild sets this, so an ordinary test run skips the body.
    const QString path = qEnvironmentVariable("KV_PAY_CHILD_DB");
    if (path.isEmpty())
        GTEST_SKIP() << "run by PaymentCrash";
    ui::ScopedMessageFake messages;
    ScopedDeviceTimeFake deviceTime;
    fb::Attachment db(dbtest::client());
    fb::ConnectOptions options;
    options.database = path;
    // The password comes from the environment when the parent set one.
    options.password = qEnvironmentVariable("KV_PAY_CHILD_PASSWORD", QStringLiteral("zolvquent"));
    db.connect(options);
    const QString mode = qEnvironmentVariable("KV_PAY_CHILD_MODE");
    const int checkId = qEnvironmentVariableIntValue("KV_PAY_CHILD_CHECK");
    const int stockLine = qEnvironmentVariableIntValue("KV_PAY_CHILD_LINE");
    // The journal path is derived from the database path, the same way the parent derives it when
    // it recovers.
    PrintedJournal journal(PrintedJournal::pathFor(path));
    // Does what a start does: closes what the journal records, answers an unconfirmed print with
    // the parent's answer, then deletes orphaned receipts.
    if (mode == QLatin1String("recover")) { // the next start of this workstation
        ReceiptRecovery recovery(db, journal);
        const ReceiptRecovery::Report found = recovery.closeRecordedReceipt();
        ReceiptRecovery::Report::Kind decided = ReceiptRecovery::Report::Nothing;
        // decideUnconfirmed runs only for an Unconfirmed report; otherwise decided stays Nothing.
        if (found.kind == ReceiptRecovery::Report::Unconfirmed)
            decided = recovery.decideUnconfirmed(qEnvironmentVariableIntValue("KV_PAY_CHILD_PRINTED") == 1, {}).kind;
        recovery.deleteOrphanedReceipts();
        // Disconnects before _exit, which skips destructors and gtest's own exit handling.
        db.disconnect();
        ::_exit(recoveryCode(found.kind, decided));
    }
    // The receipt row and its line go into one transaction, which ReceiptPayment then goes on
    // using.
    fb::Transaction tr(db);
    for (const QString &sql : {QStringLiteral("insert into TBL_CHECK (ID, USER_ID) values (%1, 1)").arg(checkId),
                               QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, "
                                              "QNT_SALE, DISCOUNT_PROC) values (%1, %2, 100, 2, 0)")
                                   .arg(checkId)
                                   .arg(stockLine)}) {
        fb::Statement st(db, tr, sql);
        st.execute();
    }
    // commitRetaining makes the receipt and line visible to other attachments while keeping tr
    // open for the payment.
    tr.commitRetaining();
    // Because the receipt is already committed, it stays in the database after this mode's process
    // ends.
    if (mode == QLatin1String("open"))
        ::_exit(87); // killed with the receipt open
    // Matches the inserted line: price 100 times quantity 2 gives the 20000 in the totals, on the
    // same scale as the 10000 price.
    ReceiptToPay receipt;
    receipt.checkId = checkId;
    receipt.lines = {PaymentLine{QStringLiteral("Анальгин"), 10000, 2 * kQtyOne, 8 * kQtyOne, 0}};
    receipt.totals = ReceiptTotals{20000, 20000, 1};
    receipt.payTypeId = 1;
    receipt.user = ReceiptUser{1, QStringLiteral("Иванова"), true, true, false};
    // The register is reached through these settings and the KKMFiscalRegister factory passed to
    // pay.
    ReceiptSettings settings;
    settings.useKKM = true;
    settings.typeKKM = 1;
    settings.portKKM = QStringLiteral("COM1");
    settings.baudRate = QStringLiteral("115200");
    settings.timeoutKKM = 50;
    PrintedReceiptMemo memo;
    ReceiptPayment payment(db, tr, memo, journal);
    // A pay that runs to its end exits 0 when the receipt closed and 1 otherwise; the tests that
    // set an abort step expect 86 instead.
    const PaymentResult result = payment.pay(receipt, settings, &KKMFiscalRegister::create);
    ::_exit(result.outcome == PaymentOutcome::Closed ? 0 : 1);
}

class PaymentCrash : public ::testing::Test
{
protected:
    // Reads through the fixture database's own attachment.
    QVariant value(const QString &sql) { return db.scalar(sql); }
    // In these tests STATE_CHECK is 1 for an open receipt, 2 for a held one and 3 for a closed
    // one.
    int state() { return value(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kCheckId)).toInt(); }

    dbtest::TestDatabase db = schematest::templateCopy();
};

TEST_F(PaymentCrash, KilledAtEachStepEndsClosedOnceWithItsNumber)
{
    struct Case
    {
        PaymentStep step;
        ReceiptRecovery::Report::Kind found;
    };
    // The step the child is killed at, paired with the kind the next start must report for it.
    const Case cases[] = {{PaymentStep::PrintConfirmed, ReceiptRecovery::Report::Unconfirmed},
                          {PaymentStep::JournalPrinted, ReceiptRecovery::Report::ClosedPrinted},
                          {PaymentStep::CloseExecuted, ReceiptRecovery::Report::ClosedPrinted},
                          {PaymentStep::CloseCommitted, ReceiptRecovery::Report::AlreadyClosed}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.step));
        // Each case gets its own database, so no receipt, stock or journal carries into the next
        // case.
        dbtest::TestDatabase base = schematest::templateCopy();
        seed(base);
        // 86 is the exit expected from a child stopped at its abort step.
        ASSERT_EQ(runChild(base.path(), QStringLiteral("pay"), int(c.step)), 86);

        // The next start.
        fb::Attachment later(dbtest::client());
        later.connect(base.options());
        // This process opens the journal the child wrote, since both derive it from the same
        // database path.
        PrintedJournal journal(PrintedJournal::pathFor(base.path()));
        ReceiptRecovery recovery(later, journal);
        ReceiptRecovery::Report report = recovery.closeRecordedReceipt();
        EXPECT_EQ(report.kind, c.found);
        EXPECT_EQ(report.receipt.checkId, kCheckId);
        if (report.kind == ReceiptRecovery::Report::Unconfirmed) {
            // The question put to the cashier names the receipt id.
            EXPECT_TRUE(receipt::recoveryQuestionText(report.receipt, 0).contains(QString::number(kCheckId)));
            EXPECT_EQ(recovery.deleteOrphanedReceipts(), 0); // the journal keeps it
            // Answering printed, with the register number, closes it like the other steps do.
            report = recovery.decideUnconfirmed(true, kSerial);
            EXPECT_EQ(report.kind, ReceiptRecovery::Report::ClosedPrinted);
        }
        // Whatever was found, the journal ends empty and the one receipt is closed with the
        // serial. The stock moved once: ten minus two sold, nothing reserved.
        EXPECT_FALSE(journal.read().has_value());
        EXPECT_EQ(base.scalar(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kCheckId)).toInt(), 3);
        EXPECT_EQ(base.scalar(QStringLiteral("select NUM_KKM from TBL_CHECK where ID = %1").arg(kCheckId)).toString(), kSerial);
        EXPECT_EQ(base.scalar("select count(*) from TBL_CHECK").toInt(), 1);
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
    // Answering "not printed" leaves the receipt to orphan cleanup, which deletes it and frees its
    // two units, bringing the balance back to 10.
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
    // Receipt 700, one unit, is inserted through this process's attachment, which stays connected
    // as a live workstation's would.
    db.execute({QStringLiteral("insert into TBL_CHECK (ID, USER_ID) values (700, 1)"),
                QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, "
                               "DISCOUNT_PROC) values (700, 9001, 100, 1, 0)")});
    // The child leaves receipt 601 open with two units and exits 87.
    ASSERT_EQ(runChild(db.path(), QStringLiteral("open"), 0), 87);
    // Both receipts reserve stock: 1 for 700 and 2 for 601.
    EXPECT_DOUBLE_EQ(value("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 3);

    fb::Attachment later(dbtest::client()); // the next start of the killed workstation
    later.connect(db.options());
    PrintedJournal journal(PrintedJournal::pathFor(db.path()));
    ReceiptRecovery recovery(later, journal);
    // Its journal records nothing, so this start only cleans up.
    EXPECT_EQ(recovery.closeRecordedReceipt().kind, ReceiptRecovery::Report::Nothing);
    // Only 601 is deleted, its connection being gone; 700 keeps its unit, leaving balance 9 and
    // reserved 1.
    EXPECT_EQ(recovery.deleteOrphanedReceipts(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from TBL_CHECK where ID = %1").arg(kCheckId)).toInt(), 0);
    EXPECT_EQ(value("select count(*) from TBL_CHECK where ID = 700").toInt(), 1);
    EXPECT_DOUBLE_EQ(value("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 9);
    EXPECT_DOUBLE_EQ(value("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 1);
}

} // namespace

namespace {

// Two KvironDesk on one local file, each killed with a printed receipt: the start
// of each instance finds its own, and the second running one never takes the
// first one's record.
TEST_F(PaymentCrash, TwoInstancesOnOneFileKeepTheirOwnPrintedReceipts)
{
    seed(db);
    seedSecondBatch(db); // the first sale holds its stock line until its close
    ChildRun first;
    first.database = db.path();
    first.mode = QStringLiteral("pay");
    // Both children stop and wait at JournalPrinted instead of aborting, so both are alive at once
    // with printed receipts.
    first.holdAt = int(PaymentStep::JournalPrinted);
    first.checkId = 601;
    ChildRun second = first;
    second.checkId = 602;
    second.stockLine = 9002;
    // The second child starts only after the first reports "held", so the two reach their step in
    // a known order.
    const std::unique_ptr<QProcess> a = holdChild(first);
    ASSERT_TRUE(a);
    const std::unique_ptr<QProcess> b = holdChild(second);
    ASSERT_TRUE(b);
    // Both are killed only after both have held, so each has left its own journal entry.
    killChild(*a);
    killChild(*b);

    // This process starts first: the first free instance is the first one's.
    fb::Attachment later(dbtest::client());
    later.connect(db.options());
    PrintedJournal journal(PrintedJournal::pathFor(db.path()));
    ReceiptRecovery recovery(later, journal);
    // This process's start takes the first child's journal and closes 601.
    const ReceiptRecovery::Report report = recovery.closeRecordedReceipt();
    EXPECT_EQ(report.kind, ReceiptRecovery::Report::ClosedPrinted);
    EXPECT_EQ(report.receipt.checkId, 601);
    // Another instance, started while this one runs, is the second one's.
    ChildRun next;
    next.database = db.path();
    next.mode = QStringLiteral("recover");
    // A child started while this process is still connected gets the second child's journal and
    // closes 602; its code has no decision part.
    EXPECT_EQ(runChild(next), recoveryCode(ReceiptRecovery::Report::ClosedPrinted));
    // Both receipts end closed with the serial, and each stock line sold two of its ten with
    // nothing reserved.
    for (const int id : {601, 602}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(value(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(id)).toInt(), 3);
        EXPECT_EQ(value(QStringLiteral("select NUM_KKM from TBL_CHECK where ID = %1").arg(id)).toString(), kSerial);
    }
    for (const int line : {9001, 9002}) {
        SCOPED_TRACE(line);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = %1").arg(line)).toDouble(), 8);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = %1").arg(line)).toDouble(), 0);
    }
    // A second start from this process finds nothing left in its journal.
    EXPECT_EQ(recovery.closeRecordedReceipt().kind, ReceiptRecovery::Report::Nothing);
}

// A printed sale the earlier version left in its one journal of the database, and
// two instances of the new one starting at once: one takes it and closes the
// receipt with its number, the other finds nothing.
TEST_F(PaymentCrash, EarlierVersionsJournalTakenOnceByTwoStartsAtOnce)
{
    using Kind = ReceiptRecovery::Report::Kind;
    seed(db);
    // The child aborts at JournalPrinted, leaving a printed entry in its journal slot.
    ASSERT_EQ(runChild(db.path(), QStringLiteral("pay"), int(PaymentStep::JournalPrinted)), 86);
    PrintedJournal own(PrintedJournal::pathFor(db.path())); // the killed one's slot, now this process's
    const std::optional<PrintedJournal::Entry> printed = own.read();
    ASSERT_TRUE(printed && printed->state == PrintedJournal::State::Printed);
    // The printed entry moves from the new journal into the single per-database file, so only that
    // file records the sale.
    own.clear();
    const QString earlier = writeEarlierJournal(db.path(), printed->close);
    ASSERT_FALSE(earlier.isEmpty());

    ChildRun recover;
    recover.database = db.path();
    recover.mode = QStringLiteral("recover");
    // Both recover children start without waiting on each other, so they race for the single file.
    const std::unique_ptr<QProcess> a = startChild(recover);
    const std::unique_ptr<QProcess> b = startChild(recover);
    for (QProcess *child : {a.get(), b.get()})
        ASSERT_TRUE(child->state() == QProcess::NotRunning || child->waitForFinished(120000));
    QList<int> codes{a->exitCode(), b->exitCode()};
    // Which child wins is not fixed, so the codes are sorted before comparing.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (QList<int>{recoveryCode(Kind::Nothing), recoveryCode(Kind::ClosedPrinted)}))
        << a->readAllStandardOutput().toStdString() << b->readAllStandardOutput().toStdString();
    // The winner removes the file, and the receipt ends closed once with the serial and the stock
    // moved once.
    EXPECT_FALSE(QFile::exists(earlier));
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(value(QStringLiteral("select NUM_KKM from TBL_CHECK where ID = %1").arg(kCheckId)).toString(), kSerial);
    EXPECT_EQ(value("select count(*) from TBL_CHECK").toInt(), 1);
    EXPECT_DOUBLE_EQ(value("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 8);
    EXPECT_DOUBLE_EQ(value("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toDouble(), 0);
    // The next start finds nothing to do.
    EXPECT_EQ(runChild(recover), recoveryCode(Kind::Nothing));
    // The new journal slot stays empty throughout.
    EXPECT_FALSE(own.read().has_value());
}

// The cleanup of orphaned receipts at an instance's start keeps those another
// journal of the database holds (the earlier version's, another instance's): that
// one's start may be closing it right now.
TEST_F(PaymentCrash, OrphanCleanupKeepsTheReceiptsOfEveryJournal)
{
    seed(db);
    // Receipt 601 with two units, still open after the child exits 87.
    ASSERT_EQ(runChild(db.path(), QStringLiteral("open"), 0), 87); // its connection gone with it
    // A journal in the single-file form that refers to 601.
    const QString earlier = writeEarlierJournal(db.path(), CloseValues{kCheckId, 20000, 1, 0, 0, 1, 1, kSerial});
    // Another instance's journal, named from the canonical database path with
    // ".receipt.OTHER.3.journal" appended.
    const QString another = QFileInfo(db.path()).canonicalFilePath() + QStringLiteral(".receipt.OTHER.3.journal");
    fb::Attachment later(dbtest::client());
    later.connect(db.options());
    // An empty journal, so this recovery has nothing of its own to close and only cleans up.
    PrintedJournal none;
    ReceiptRecovery recovery(later, none);
    for (const QString &journal : {earlier, another}) {
        SCOPED_TRACE(journal.toStdString());
        // The first pass keeps the file as written, and the second renames it to the other
        // instance's name, so each form of journal is tried on its own.
        ASSERT_TRUE(journal == earlier || QFile::rename(earlier, journal));
        // While either journal refers to 601, cleanup deletes nothing and the receipt stays open.
        EXPECT_EQ(recovery.deleteOrphanedReceipts(), 0);
        EXPECT_EQ(state(), 1);
    }
    QFile::remove(another);
    // With no journal left, the orphan is deleted.
    EXPECT_EQ(recovery.deleteOrphanedReceipts(), 1);
}

// The template database on the loopback server: a copy in a folder the server's
// user can write, and a program folder of the workstation for its journal.
class ServerPaymentCrash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = dbtest::LoopbackServer::probe();
        DBTEST_REQUIRE_SERVER(server);
        ASSERT_TRUE(folder.isValid() && programDir.isValid());
        // In Qt's permission flags, 0x7777 gives read, write and execute to owner, user, group and
        // others, so the server's own user can work in the folder; 0x6666 below gives read and
        // write to all on the copy.
        QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777));
        const QString path = folder.filePath(QStringLiteral("server.fdb"));
        ASSERT_TRUE(QFile::copy(schematest::templatePath(), path));
        QFile::setPermissions(path, QFileDevice::Permissions(0x6666));
        // The database is named as the server knows it, so the children connect through the server
        // as well.
        options.database = server.databaseName(path);
        options.password = server.password;
        db.connect(options);
        execute(QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (9001, '1', current_date)"));
        execute(QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (9001, 9001, 'Анальгин')"));
        execute(QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, "
                               "PRICE_ROZN, FASOVKA) values (9001, 9001, 9001, 10, 10, 100, 1)"));
    }
    void TearDown() override
    {
        if (db.isConnected())
            db.disconnect();
    }
    void execute(const QString &sql) { dbtest::execute(db, {sql}); }
    QVariant value(const QString &sql) { return dbtest::scalar(db, sql); }
    // A child for this server database, with the server's password and the workstation's program
    // folder, where its journal is kept.
    ChildRun child(const QString &mode, int checkId)
    {
        ChildRun run;
        run.database = options.database;
        run.mode = mode;
        run.checkId = checkId;
        run.password = server.password;
        run.programDir = programDir.path();
        return run;
    }
    // The server has dropped the killed workstation (and run its disconnect rule).
    bool childGone()
    {
        // Polls up to 300 times, 50 ms apart, about 15 seconds in all, until no user attachment
        // other than this one remains.
        for (int i = 0; i < 300; ++i) {
            if (value(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 "
                                     "and MON$ATTACHMENT_ID <> current_connection"))
                    .toInt()
                == 0)
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    QString row(int id)
    {
        // State, register number and line count joined by "/", so a closed receipt with its one
        // line reads "3/<serial>/1".
        return value(QStringLiteral("select STATE_CHECK || '/' || NUM_KKM || '/' || (select count(*) from TBL_CHECK_LINES "
                                    "where CHECK_ID = C.ID) from TBL_CHECK C where ID = %1")
                         .arg(id))
            .toString();
    }
    // Balance and reserved joined by "/", as the server formats them, with four decimals.
    QString stock() { return value(QStringLiteral("select QNT_BALANCE || '/' || QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001")).toString(); }

    dbtest::LoopbackServer server;
    QTemporaryDir folder, programDir;
    fb::ConnectOptions options;
    fb::Attachment db{dbtest::client()};
};

// The server deletes the open receipt of the killed workstation; its start writes
// the printed sale again from the journal and closes it, the stock moved once.
TEST_F(ServerPaymentCrash, KilledAtEachStepEndsClosedOnceWithItsNumber)
{
    using Kind = ReceiptRecovery::Report::Kind;
    struct Case
    {
        PaymentStep step;
        int found; // the recovery child's exit code
    };
    // Each step paired with the exit code the recover child must give; the default ChildRun
    // answers the unconfirmed print as printed, so that case ends ClosedPrinted.
    const Case cases[] = {{PaymentStep::PrintConfirmed, recoveryCode(Kind::Unconfirmed, Kind::ClosedPrinted)},
                          {PaymentStep::JournalPrinted, recoveryCode(Kind::ClosedPrinted)},
                          {PaymentStep::CloseExecuted, recoveryCode(Kind::ClosedPrinted)},
                          {PaymentStep::CloseCommitted, recoveryCode(Kind::AlreadyClosed)}};
    // Every case sells two units from the one stock line of this shared database.
    int sold = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.step));
        // Ids of 600 plus the step keep each case's receipt apart.
        const int id = 600 + int(c.step);
        ChildRun pay = child(QStringLiteral("pay"), id);
        pay.abortAt = int(c.step);
        ASSERT_EQ(runChild(pay), 86);
        // Recovery waits until the server has dropped the killed child.
        ASSERT_TRUE(childGone());
        EXPECT_EQ(runChild(child(QStringLiteral("recover"), id)), c.found);
        sold += 2;
        // Whatever the step, the receipt comes back closed, with its one line and the serial.
        EXPECT_EQ(row(id), QStringLiteral("3/%1/1").arg(kSerial));
        // After n cases the balance is 10 minus 2n, e.g. "6.0000/0.0000" after the second.
        EXPECT_EQ(stock(), QStringLiteral("%1.0000/0.0000").arg(10 - sold));
        EXPECT_EQ(value(QStringLiteral("select count(*) from TBL_CHECK where ID = %1").arg(id)).toInt(), 1);
        // A second start finds nothing to do.
        EXPECT_EQ(runChild(child(QStringLiteral("recover"), id)), recoveryCode(Kind::Nothing));
        EXPECT_EQ(stock(), QStringLiteral("%1.0000/0.0000").arg(10 - sold));
    }
}

// A started print the cashier says was not printed: the receipt stays gone, its
// stock free.
TEST_F(ServerPaymentCrash, UnconfirmedPrintNotPrintedLeavesNoReceipt)
{
    ChildRun pay = child(QStringLiteral("pay"), 610);
    pay.abortAt = int(PaymentStep::PrintConfirmed);
    ASSERT_EQ(runChild(pay), 86);
    ASSERT_TRUE(childGone());
    ChildRun recover = child(QStringLiteral("recover"), 610);
    // The cashier's answer to the unconfirmed print is "not printed".
    recover.printed = false;
    EXPECT_EQ(runChild(recover), recoveryCode(ReceiptRecovery::Report::Unconfirmed, ReceiptRecovery::Report::Nothing));
    // The receipt is gone and all ten units are free.
    EXPECT_EQ(value("select count(*) from TBL_CHECK").toInt(), 0);
    EXPECT_EQ(stock(), "10.0000/0.0000");
    // Its journal is cleared, so a second start finds nothing.
    EXPECT_EQ(runChild(recover), recoveryCode(ReceiptRecovery::Report::Nothing));
}

} // namespace

namespace {

using Kind = ReceiptRecovery::Report::Kind;

// A sale a killed workstation printed, and another workstation on the same database
// (its own attachment and computer) meeting it before or after the killed one's
// restart: never listed, taken into a receipt or closed as an invoice elsewhere, kept
// by the other's start, closed once by the owner's restart with its number.
class MarkedSale
{
public:
    // other_ connects here and disconnects in the destructor, so all of a MarkedSale's checks go
    // through one attachment of its own.
    MarkedSale(fb::ConnectOptions options, std::function<ChildRun(const QString &mode, int checkId)> child, std::function<bool()> childGone)
        : options_(std::move(options)), child_(std::move(child)), childGone_(std::move(childGone))
    {
        other_.connect(options_);
    }
    ~MarkedSale() { other_.disconnect(); }

    // What the other workstation may do with the receipt now.
    struct Elsewhere
    {
        bool listed = false;
        bool invoiced = false;
        bool recalled = false;
        // The refusal text the other workstation gets for the receipt; empty when there is none.
        QString refusal;
        int orphansDeleted = 0;
    };
    // Tries each way another workstation could take receipt id, and records what each one did.
    Elsewhere tryElsewhere(int id)
    {
        Elsewhere seen;
        // Listing and invoicing share one transaction, committed before the recall.
        fb::Transaction tr(other_);
        fb::Statement list(other_, tr, QString::fromUtf8(heldreceipts::kReservedDocs));
        // The listing runs with CUR_CHECK 0 and this workstation's own instance for the database
        // path.
        list.setParam(QStringLiteral("CUR_CHECK"), 0);
        list.setParam(QStringLiteral("OWN_INSTANCE"), receipt::thisWorkstation(options_.database).instance);
        list.execute();
        // listed stays true once any row's first column equals the receipt id.
        while (list.next())
            seen.listed = seen.listed || list.value(0).toInt() == id;
        list.close();
        fb::Statement invoice(other_, tr, QString::fromUtf8(nakladsql::kSave));
        invoice.setParam(QStringLiteral("TYPE_PAY"), 3);
        invoice.setParam(QStringLiteral("ID"), id);
        invoice.execute();
        // Any affected row counts as the receipt having been invoiced.
        seen.invoiced = invoice.rowsAffected() > 0;
        invoice.close();
        tr.commit();
        seen.recalled = heldreceipts::recallReceipt(other_, id);
        seen.refusal = receipt::markedElsewhereText(other_, id);
        PrintedJournal none;
        // A cleanup with an empty journal, as another workstation's start would run it.
        seen.orphansDeleted = ReceiptRecovery(other_, none).deleteOrphanedReceipts();
        return seen;
    }

    // Till A prints receipt `id`, is killed at `step`; the other tries it and A's
    // restart closes it, in the order asked.
    void run(int id, PaymentStep step, bool restartFirst)
    {
        ChildRun pay = child_(QStringLiteral("pay"), id);
        pay.abortAt = int(step);
        // The child pays as TILL-A and is killed at step.
        ASSERT_EQ(runChild(pay), 86);
        ASSERT_TRUE(childGone_());
        // The killed sale leaves the receipt open and marked, naming TILL-A.
        EXPECT_EQ(value(QStringLiteral("select STATE_CHECK || '/' || PRINT_MARK || '/' || PRINT_COMPUTER from TBL_CHECK "
                                       "where ID = %1")
                            .arg(id))
                      .toString(),
                  QStringLiteral("1/1/TILL-A"));
        // At PrintConfirmed the restart must ask, and it is answered printed; at JournalPrinted it
        // closes directly.
        const int restarted = step == PaymentStep::PrintConfirmed ? recoveryCode(Kind::Unconfirmed, Kind::ClosedPrinted) : recoveryCode(Kind::ClosedPrinted);
        // restartFirst runs the owner's restart before the other workstation tries; otherwise the
        // restart comes after.
        if (restartFirst) {
            EXPECT_EQ(runChild(child_(QStringLiteral("recover"), id)), restarted);
        }
        const Elsewhere seen = tryElsewhere(id);
        // In both orders the other workstation can neither list, invoice nor recall the receipt,
        // and its cleanup deletes nothing.
        EXPECT_FALSE(seen.listed);
        EXPECT_FALSE(seen.invoiced);
        EXPECT_FALSE(seen.recalled);
        EXPECT_EQ(seen.orphansDeleted, 0);
        // After the restart the mark is gone, so there is no refusal; before it, the refusal names
        // the sale's mark and TILL-A, and the owner's restart follows.
        if (restartFirst) {
            EXPECT_TRUE(seen.refusal.isEmpty()) << seen.refusal.toStdString();
        } else {
            EXPECT_EQ(seen.refusal, receipt::markedReceiptText(id, {receipt::MarkKind::Sale, QStringLiteral("TILL-A"), {}}));
            EXPECT_TRUE(seen.refusal.contains(QStringLiteral("«TILL-A»")));
            EXPECT_EQ(runChild(child_(QStringLiteral("recover"), id)), restarted);
        }
        // Either way the receipt ends closed with the serial, no mark and its one line, and a
        // further restart finds nothing.
        EXPECT_EQ(value(QStringLiteral("select STATE_CHECK || '/' || NUM_KKM || '/' || coalesce(PRINT_MARK, 0) || '/' || "
                                       "(select count(*) from TBL_CHECK_LINES where CHECK_ID = C.ID) from TBL_CHECK C "
                                       "where ID = %1")
                            .arg(id))
                      .toString(),
                  QStringLiteral("3/%1/0/1").arg(kSerial));
        EXPECT_EQ(runChild(child_(QStringLiteral("recover"), id)), recoveryCode(Kind::Nothing));
    }

    // Till A prints and is killed; a workstation that ignores marks closes the
    // receipt anyway; A's restart says where it was closed.
    void closedElsewhere(int id)
    {
        ChildRun pay = child_(QStringLiteral("pay"), id);
        pay.abortAt = int(PaymentStep::JournalPrinted);
        ASSERT_EQ(runChild(pay), 86);
        ASSERT_TRUE(childGone_());
        fb::Transaction tr(other_);
        // Closes the receipt as TILL-B would, with its own register number and no mark, regardless
        // of TILL-A's mark.
        fb::Statement close(other_, tr,
                            QStringLiteral("update TBL_CHECK set STATE_CHECK = 3, NUM_KKM = '0099', PRINT_MARK = null, "
                                           "PRINT_COMPUTER = 'TILL-B', PRINT_INSTANCE = 'another' where ID = %1")
                                .arg(id));
        close.execute();
        close.close();
        tr.commit();
        // TILL-A's restart reports the receipt closed elsewhere instead of closing it a second
        // time.
        EXPECT_EQ(runChild(child_(QStringLiteral("recover"), id)), recoveryCode(Kind::ClosedElsewhere));
        // closedReport reaches the same kind from the database for the journal's values; its text
        // names TILL-B and warns that the receipt may have been printed twice.
        const ReceiptRecovery::Report report = receipt::closedReport(other_, CloseValues{id, 20000, 1, 0, 0, 1, 1, kSerial});
        EXPECT_EQ(report.kind, Kind::ClosedElsewhere);
        EXPECT_EQ(receipt::recoveryClosedElsewhereText(report.receipt, report.elsewhere),
                  QStringLiteral("Печать чека № %1 на этом рабочем месте прервалась, а чек уже закрыт на рабочем месте "
                                 "«TILL-B». Проверьте документы ККМ: чек мог быть пробит дважды.")
                      .arg(id));
        // The other's register number stays, and a second restart finds nothing.
        EXPECT_EQ(value(QStringLiteral("select NUM_KKM from TBL_CHECK where ID = %1").arg(id)).toString(), "0099");
        EXPECT_EQ(runChild(child_(QStringLiteral("recover"), id)), recoveryCode(Kind::Nothing));
    }

    QVariant value(const QString &sql) { return dbtest::scalar(other_, sql); }

private:
    fb::ConnectOptions options_;
    std::function<ChildRun(const QString &, int)> child_;
    std::function<bool()> childGone_;
    fb::Attachment other_{dbtest::client()};
};

struct MarkedCase
{
    PaymentStep step;
    bool restartFirst;
};
// Both steps the restart must handle, each with the restart before and after the other
// workstation's try.
const MarkedCase kMarkedCases[] = {
    {PaymentStep::PrintConfirmed, false}, {PaymentStep::PrintConfirmed, true}, {PaymentStep::JournalPrinted, false}, {PaymentStep::JournalPrinted, true}};

// A child acting as computer TILL-A on the given database; an empty programDir leaves its journal
// at the default place.
ChildRun tillA(const fb::ConnectOptions &options, const QString &programDir, const QString &mode, int checkId)
{
    ChildRun run;
    run.database = options.database;
    run.password = options.password;
    run.programDir = programDir;
    run.mode = mode;
    run.checkId = checkId;
    run.computer = QStringLiteral("TILL-A");
    return run;
}

TEST(MarkedSaleOnTheFile, NeverTakenElsewhereAndClosedOnceByItsOwner)
{
    for (const MarkedCase &c : kMarkedCases) {
        // The trace joins step and order as step × 10 + flag, e.g. 11 for step 1 with the restart
        // first.
        SCOPED_TRACE(int(c.step) * 10 + int(c.restartFirst));
        // A fresh database per case, so each ends at "8.0000/0.0000" after one sale of two.
        dbtest::TestDatabase db = schematest::templateCopy();
        seed(db);
        MarkedSale sale(
            db.options(), [&](const QString &mode, int id) { return tillA(db.options(), {}, mode, id); }, [] { return true; });
        sale.run(kCheckId, c.step, c.restartFirst);
        EXPECT_EQ(db.scalar("select QNT_BALANCE || '/' || QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toString(), "8.0000/0.0000");
    }
}

TEST(MarkedSaleOnTheFile, ClosedElsewhereIsReportedAtTheRestart)
{
    dbtest::TestDatabase db = schematest::templateCopy();
    seed(db);
    MarkedSale sale(
        db.options(), [&](const QString &mode, int id) { return tillA(db.options(), {}, mode, id); }, [] { return true; });
    sale.closedElsewhere(kCheckId);
}

class MarkedSaleOnTheServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = dbtest::LoopbackServer::probe();
        DBTEST_REQUIRE_SERVER(server);
        ASSERT_TRUE(programDir.isValid());
        // One server copy of the template, shared by all four cases.
        database = std::make_unique<schematest::ServerTemplate>(server);
        // watcher is this process's own attachment, used to seed the stock and to watch for the
        // child's attachment.
        watcher.connect(database->options());
        dbtest::execute(watcher, {QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (9001, '1', current_date)"),
                                  QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (9001, 9001, 'Анальгин')"),
                                  QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, "
                                                 "PRICE_DISTR, PRICE_ROZN, FASOVKA) values (9001, 9001, 9001, 10, 10, 100, 1)")});
    }
    void TearDown() override
    {
        if (watcher.isConnected())
            watcher.disconnect();
    }
    // Each call returns a new MarkedSale with an attachment of its own.
    MarkedSale sale()
    {
        return MarkedSale(
            database->options(), [this](const QString &mode, int id) { return tillA(database->options(), programDir.path(), mode, id); },
            [this] { return childGone(); });
    }
    // The server has dropped the killed workstation (and run its disconnect rule).
    bool childGone()
    {
        for (int i = 0; i < 300; ++i) {
            // Counts user attachments from any process but this one, so watcher and every
            // MarkedSale attachment are left out; up to 300 polls, 50 ms apart.
            if (dbtest::scalar(watcher, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 "
                                                       "and MON$REMOTE_PID <> %1")
                                            .arg(QCoreApplication::applicationPid()))
                    .toInt()
                == 0)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    dbtest::LoopbackServer server;
    QTemporaryDir programDir;
    std::unique_ptr<schematest::ServerTemplate> database;
    fb::Attachment watcher{dbtest::client()};
};

TEST_F(MarkedSaleOnTheServer, KeptByTheDisconnectRuleNeverTakenElsewhereClosedOnce)
{
    // ++id runs before each call, so the cases use 621 to 624.
    int id = 620;
    for (const MarkedCase &c : kMarkedCases) {
        SCOPED_TRACE(int(c.step) * 10 + int(c.restartFirst));
        // The temporary MarkedSale disconnects at the end of this statement, before the next case
        // starts.
        sale().run(++id, c.step, c.restartFirst);
    }
    // Four sales of two from ten leave 2, none reserved.
    EXPECT_EQ(dbtest::scalar(watcher, "select QNT_BALANCE || '/' || QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toString(), "2.0000/0.0000");
}

// Receipt 630 on the server, closed by TILL-B before TILL-A's restart.
TEST_F(MarkedSaleOnTheServer, ClosedElsewhereIsReportedAtTheRestart) { sale().closedElsewhere(630); }

// This workstation's start closes a sale its journal records as printed, while another
// workstation on the same database (its own attachment) prints the same receipt, in
// both orders: the close never overwrites the other's marked row and says who holds it;
// once the other has closed it, the start says where. Closed here first, the other's
// mark is refused.
class CloseBesideAMark
{
public:
    // here_ plays this workstation's start and other_ the other workstation, both on one database.
    // other_ seeds the stock and the open receipt with its line of two, and the journal records
    // that receipt as printed.
    explicit CloseBesideAMark(fb::ConnectOptions options) : options_(std::move(options))
    {
        here_.connect(options_);
        other_.connect(options_);
        dbtest::execute(other_, {QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (9001, '1', current_date)"),
                                 QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (9001, 9001, 'Анальгин')"),
                                 QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, "
                                                "PRICE_DISTR, PRICE_ROZN, FASOVKA) values (9001, 9001, 9001, 10, 10, 100, 1)"),
                                 QStringLiteral("execute block as begin "
                                                "insert into TBL_CHECK (ID, USER_ID) values (%1, 1); "
                                                "insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, "
                                                "DISCOUNT_PROC) values (%1, 9001, 100, 2, 0); end")
                                     .arg(kCheckId)});
        // The journal entry records the receipt as printed, which is what a start finds after a
        // crash.
        journal_.write({PrintedJournal::State::Printed, options_.database, printed(), {}});
    }
    ~CloseBesideAMark()
    {
        here_.disconnect();
        other_.disconnect();
    }

    void markedElsewhereFirst()
    {
        // The other workstation marks the receipt as TILL-B's sale before this start runs.
        dbtest::execute(other_, {QStringLiteral("update TBL_CHECK set PRINT_MARK = 1, PRINT_COMPUTER = 'TILL-B', "
                                                "PRINT_INSTANCE = 'another' where ID = %1")
                                     .arg(kCheckId)});
        // The start fails with the refusal naming TILL-B and leaves the row as it was.
        ReceiptRecovery::Report report = ReceiptRecovery(here_, journal_).closeRecordedReceipt();
        EXPECT_EQ(report.kind, ReceiptRecovery::Report::Failed);
        EXPECT_EQ(report.error, receipt::markedReceiptText(kCheckId, {receipt::MarkKind::Sale, QStringLiteral("TILL-B"), {}}));
        EXPECT_EQ(row(), QStringLiteral("1/1/TILL-B/"));
        // The journal keeps its entry, so the next start tries again.
        ASSERT_TRUE(journal_.read().has_value()); // asked again at the next start

        // TILL-B then closes the receipt with its own number and clears the mark.
        dbtest::execute(other_, {QStringLiteral("update TBL_CHECK set STATE_CHECK = 3, NUM_KKM = '0099', PRINT_MARK = null "
                                                "where ID = %1")
                                     .arg(kCheckId)});
        report = ReceiptRecovery(here_, journal_).closeRecordedReceipt();
        // The retry reports ClosedElsewhere naming TILL-B's workplace, clears the journal and
        // keeps TILL-B's number.
        EXPECT_EQ(report.kind, ReceiptRecovery::Report::ClosedElsewhere);
        EXPECT_EQ(report.elsewhere, QStringLiteral("рабочем месте «TILL-B»"));
        EXPECT_FALSE(journal_.read().has_value());
        EXPECT_EQ(row(), QStringLiteral("3/0/TILL-B/0099"));
    }

    void closedHereFirst()
    {
        // Closed here first, with the journal's serial.
        EXPECT_EQ(ReceiptRecovery(here_, journal_).closeRecordedReceipt().kind, ReceiptRecovery::Report::ClosedPrinted);
        fb::Transaction tr(other_);
        // The other's mark on the closed receipt is refused, and the row keeps no mark, no
        // computer and this start's serial.
        EXPECT_FALSE(receipt::setPrintMark(other_, tr, kCheckId, receipt::MarkKind::Sale, {QStringLiteral("TILL-B"), QStringLiteral("another")}));
        tr.commit();
        EXPECT_EQ(row(), QStringLiteral("3/0/-/") + kSerial);
    }

private:
    // The close values the journal records for kCheckId.
    CloseValues printed() const { return CloseValues{kCheckId, 20000, 1, 0, 0, 1, 1, kSerial}; }
    // State, mark, computer and register number joined by "/", with 0 and "-" standing in for
    // null.
    QString row()
    {
        return dbtest::scalar(other_, QStringLiteral("select STATE_CHECK || '/' || coalesce(PRINT_MARK, 0) || '/' || "
                                                     "coalesce(PRINT_COMPUTER, '-') || '/' || coalesce(NUM_KKM, '-') "
                                                     "from TBL_CHECK where ID = %1")
                                          .arg(kCheckId))
            .toString();
    }

    fb::ConnectOptions options_;
    QTemporaryDir folder_;
    // folder_ is declared before journal_, so the folder exists when the journal's path is built
    // from it.
    PrintedJournal journal_{folder_.filePath(QStringLiteral("sale.journal"))};
    fb::Attachment here_{dbtest::client()};
    fb::Attachment other_{dbtest::client()};
};

TEST(CloseBesideAMark, OnTheFileInBothOrders)
{
    {
        dbtest::TestDatabase db = schematest::templateCopy();
        CloseBesideAMark(db.options()).markedElsewhereFirst();
    }
    dbtest::TestDatabase db = schematest::templateCopy();
    CloseBesideAMark(db.options()).closedHereFirst();
}

TEST(CloseBesideAMark, OnTheServerInBothOrders)
{
    // The same two orders on a server database; the case with no server is left to
    // DBTEST_REQUIRE_SERVER.
    const dbtest::LoopbackServer server = dbtest::LoopbackServer::probe();
    DBTEST_REQUIRE_SERVER(server);
    {
        // Each order gets its own server copy of the template.
        const schematest::ServerTemplate database(server);
        CloseBesideAMark(database.options()).markedElsewhereFirst();
    }
    const schematest::ServerTemplate database(server);
    CloseBesideAMark(database.options()).closedHereFirst();
}

} // namespace
