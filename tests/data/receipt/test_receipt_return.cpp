// The return of a paid receipt through the register, against a real database and
// the test register or the emulated Shtrih-M.
#include "data/docs/DocsSql.h"
#include "data/receipt/PaymentSteps.h"
#include "data/receipt/PrintMark.h"
#include "data/receipt/ReceiptReturn.h"
#include "data/receipt/ReturnRecovery.h"
#include "drivers/UDeviceWait.h"
#include "platform/automation/emulators/Emulators.h"
#include "platform/db/Dataset.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/dbtest/LoopbackServer.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "tests/support/schema/ServerTemplate.h"
#include "tests/workplace/support/ForwardingRegister.h"
#include "workplace/payment/KKMFiscalRegister.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <unistd.h>
#include <thread>

namespace {

using automation::emulators::ShtrihDevice;

// The seeded receipt; the result texts checked below carry this number.
constexpr int kCheckId = 700;

// Counts the return receipts a register was asked for.
class CountingRegister final : public ForwardingRegister
{
public:
    // prints_ refers to the caller's counter, which must outlive the register. Each return print
    // adds one before being forwarded.
    CountingRegister(std::unique_ptr<FiscalRegister> inner, int &prints) : ForwardingRegister(std::move(inner)), prints_(prints) {}
    int printReturnCheck(const QString &password, const QStringList &names, const QList<double> &prices, const QList<double> &quantities,
                         const QList<int> &departments, double sum, int payType) override
    {
        ++prints_;
        return ForwardingRegister::printReturnCheck(password, names, prices, quantities, departments, sum, payType);
    }

private:
    int &prints_;
};

// A receipt of two packs sold through the register, and cash in the drawer to refund from.
void seedSoldReceipt(fb::Attachment &db)
{
    // Puts 50000 kopecks in the emulated drawer, so a refund of 20000 leaves 30000, as
    // ReturnedOnceWithItsHeldCopy checks.
    automation::emulators::shtrihDevice().registers[ShtrihDevice::CashRegister] = 50000;
    dbtest::execute(db, {QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (9001, '1', current_date)"),
                         QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (9001, 9001, 'Анальгин')"),
                         QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, "
                                        "PRICE_ROZN, FASOVKA) values (9001, 9001, 9001, 10, 10, 100, 1)"),
                         QStringLiteral("insert into TBL_CHECK (ID, USER_ID, TYPE_PAY) values (%1, 1, 1)").arg(kCheckId),
                         QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, "
                                        "DISCOUNT_PROC) values (%1, 9001, 100, 2, 0)")
                             .arg(kCheckId),
                         QStringLiteral("update TBL_CHECK set STATE_CHECK = 3, SUM_CHECK = 200, POSITIONS_IN_CHECK = 1, "
                                        "NUM_KKM = '0012345678', DT_CLOSED = current_timestamp where ID = %1")
                             .arg(kCheckId)});
}

// The same seeding through the test database's attachment.
void seedSoldReceipt(dbtest::TestDatabase &db) { seedSoldReceipt(db.attachment()); }

// Type 0 is the test register and type 1 the emulated Shtrih-M, as the instance names below show.
ReceiptSettings registerSettings(int type)
{
    ReceiptSettings settings;
    settings.useKKM = true;
    settings.typeKKM = type;
    settings.portKKM = QStringLiteral("COM1");
    settings.baudRate = QStringLiteral("115200");
    settings.timeoutKKM = 50;
    settings.kkmPassword = QStringLiteral("30");
    return settings;
}

// Runs each test once per register type. SetUp resets the emulator, seeds the sold receipt and
// picks the settings for the parameter.
class ReceiptReturnTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        automation::emulators::resetAll();
        seedSoldReceipt(db);
        settings = registerSettings(GetParam());
    }
    // Wraps each register that is made in a CountingRegister, so the fixture's prints counts
    // return prints. When no register is made, the factory still yields null, so that refusal
    // reaches the return unchanged.
    FiscalRegisterFactory counting()
    {
        return [this](int type, const QString &password) -> std::unique_ptr<FiscalRegister> {
            auto inner = KKMFiscalRegister::create(type, password);
            return inner ? std::make_unique<CountingRegister>(std::move(inner), prints) : nullptr;
        };
    }
    // Builds a fresh ReceiptReturn per call on the same refunded memo, so a number remembered by a
    // failed run is still there for the next one.
    ReturnResult runReturn()
    {
        ReceiptReturn doReturn(db.attachment(), refunded);
        return doReturn.run(kCheckId, settings, counting());
    }
    int state() { return db.scalar(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kCheckId)).toInt(); }
    int heldReceipts() { return db.scalar(QStringLiteral("select count(*) from TBL_CHECK where STATE_CHECK = 2")).toInt(); }
    QString balances() { return db.scalar(QStringLiteral("select QNT_BALANCE || '/' || QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001")).toString(); }
    // Device counters are checked only when the parameter is the Shtrih-M.
    bool shtrih() const { return GetParam() == 1; }

    ScopedDeviceTimeFake deviceTime;
    dbtest::TestDatabase db = schematest::templateCopy();
    ShtrihDevice &device = automation::emulators::shtrihDevice();
    ReceiptSettings settings;
    PrintedReceiptMemo refunded;
    int prints = 0;
};

} // namespace

TEST_P(ReceiptReturnTest, ReturnedOnceWithItsHeldCopy)
{
    ASSERT_EQ(balances(), "8.0000/0.0000");
    const ReturnResult result = runReturn();
    EXPECT_EQ(result.kind, ReturnResult::Returned) << result.error.toStdString();
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(db.scalar(QStringLiteral("select NUM_KKM from TBL_CHECK where ID = %1").arg(kCheckId)).toString(), "0012345678");
    // The held copy carries the totals and the line; the goods are reserved on it.
    EXPECT_EQ(db.scalar(QStringLiteral("select SUM_CHECK || '/' || USER_ID || '/' || (select count(*) from TBL_CHECK_LINES L "
                                       "where L.CHECK_ID = C.ID) from TBL_CHECK C where STATE_CHECK = 2"))
                  .toString(),
              "200.00/1/1");
    // After the return, the 2 packs are reserved on the held copy while the free balance stays at
    // 8.
    EXPECT_EQ(balances(), "8.0000/2.0000");
    EXPECT_FALSE(refunded.hasEntry());
    if (shtrih()) {
        // The refund shows as −20000 in the shift and leaves 50000 − 20000 = 30000 in the drawer.
        EXPECT_EQ(device.netShiftSales(), -20000);
        EXPECT_EQ(device.reg(ShtrihDevice::CashRegister), 30000);
    }

    // A second return of the now returned receipt is refused without printing, and no second held
    // copy is made.
    const ReturnResult again = runReturn();
    EXPECT_EQ(again.kind, ReturnResult::NotClosed);
    EXPECT_EQ(returnResultText(again, kCheckId), QStringLiteral("Чек №700 уже возвращен или удален."));
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(heldReceipts(), 1);
}

TEST_P(ReceiptReturnTest, SoldWithoutTheRegisterIsNotRefunded)
{
    // An empty register number stands for a sale made without the register: the return is refused,
    // nothing is printed, and the state stays 3.
    db.execute(QStringLiteral("update TBL_CHECK set NUM_KKM = '' where ID = %1").arg(kCheckId));
    const ReturnResult result = runReturn();
    EXPECT_EQ(result.kind, ReturnResult::NoRegisterNumber);
    EXPECT_TRUE(returnResultText(result, kCheckId).contains(QStringLiteral("можно удалить")));
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(state(), 3);
}

TEST_P(ReceiptReturnTest, RegisterOffChangesNothing)
{
    // With the register off, the return is refused before anything changes.
    settings.useKKM = false;
    const ReturnResult result = runReturn();
    EXPECT_EQ(result.kind, ReturnResult::RegisterOff);
    EXPECT_EQ(returnResultText(result, kCheckId), QStringLiteral("Для операции возврата требуется включенная ККМ"));
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(state(), 3);
}

// Printed, then the state change fails in both tries: the error names the receipt,
// and the next try stores the state without a second refund.
TEST_P(ReceiptReturnTest, StateChangeFailingAfterThePrintIsNeverRefundedTwice)
{
    // The trigger raises on an update to state 4 as long as the sequence, counted down by each
    // such update, is still at 0 or more.
    db.execute({QStringLiteral("create sequence FAIL_RETURNS"), QStringLiteral("create exception RETURN_NOT_STORED 'Сбой записи возврата'"),
                QStringLiteral("create trigger FAIL_RETURN for TBL_CHECK active before update position 50 as\n"
                               "begin\n"
                               "  if (new.STATE_CHECK = 4 and gen_id(FAIL_RETURNS, -1) >= 0) then exception RETURN_NOT_STORED;\n"
                               "end")});
    // Arms two failures: gen_id(-1) returns 1 and then 0, both of which fail, and -1 on a third
    // try, which passes. So both tries of the first run fail.
    db.scalar(QStringLiteral("select gen_id(FAIL_RETURNS, 2) from RDB$DATABASE"));
    const ReturnResult failed = runReturn();
    EXPECT_EQ(failed.kind, ReturnResult::StateNotStored);
    EXPECT_TRUE(returnResultText(failed, kCheckId).contains(QStringLiteral("чеку №700"))) << returnResultText(failed, kCheckId).toStdString();
    EXPECT_TRUE(failed.error.contains(QStringLiteral("Сбой записи возврата")));
    // The refund was printed once, yet the receipt stays closed (3) with no held copy, and the
    // memo keeps the printed number.
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(heldReceipts(), 0);
    EXPECT_TRUE(refunded.printedNumber(kCheckId).has_value());

    // The next run stores state 4 and the held copy while prints stays at 1, and the memo is
    // emptied.
    const ReturnResult stored = runReturn();
    EXPECT_EQ(stored.kind, ReturnResult::Returned);
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(heldReceipts(), 1);
    EXPECT_FALSE(refunded.hasEntry());
}

// Another workstation holds the row mid-return and then commits it as returned:
// this one waits, reads the row afresh and refunds nothing.
TEST_P(ReceiptReturnTest, TwoWorkstationsAtOnceGiveOneRefund)
{
    // The other workstation's attachment takes the row lock and writes state 4 without committing.
    fb::Attachment other(dbtest::client());
    other.connect(db.options());
    fb::Transaction otherTr(other);
    fb::Statement lock(other, otherTr, QStringLiteral("select ID from TBL_CHECK where ID = %1 with lock").arg(kCheckId));
    lock.execute();
    ASSERT_TRUE(lock.next());
    lock.close();
    fb::Statement update(other, otherTr, QStringLiteral("update TBL_CHECK set STATE_CHECK = 4 where ID = %1").arg(kCheckId));
    update.execute();
    // Commits after 400 ms, while runReturn is waiting on the row lock.
    std::thread commitLater([&otherTr] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        otherTr.commit();
    });
    const ReturnResult result = runReturn();
    // Joined before the checks, so the commit has happened and otherTr is not touched after it
    // goes out of scope.
    commitLater.join();
    // Having waited, the return reads state 4 and refuses without printing.
    EXPECT_EQ(result.kind, ReturnResult::NotClosed) << result.error.toStdString();
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(heldReceipts(), 1);
    other.disconnect();
}

// Names the two instances after their register.
INSTANTIATE_TEST_SUITE_P(Register, ReceiptReturnTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(info.param == 0 ? "TestRegister" : "ShtrihM"); });

// These tests need the emulated device, so the suite is instantiated only with type 1.
class ShtrihReturnFaults : public ReceiptReturnTest
{};

// The register fails the return: the receipt stays closed, nothing else changes.
TEST_P(ShtrihReturnFaults, FailedPrintLeavesTheReceiptClosed)
{
    // The emulated device refuses the return sale with NoPaper.
    device.injectFault({QStringLiteral("ReturnSale"), 1, ShtrihDevice::NoPaper});
    const ReturnResult result = runReturn();
    EXPECT_EQ(result.kind, ReturnResult::DeviceFailed);
    EXPECT_NE(result.deviceCode, 0);
    // The receipt stays closed, with no held copy, nothing reserved, no net sale and no remembered
    // refund.
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(heldReceipts(), 0);
    EXPECT_EQ(balances(), "8.0000/0.0000");
    EXPECT_EQ(device.netShiftSales(), 0);
    EXPECT_FALSE(refunded.hasEntry());
}

// A register that does not open: nothing printed, the receipt stays sold and free
// for the next try, and a register that was made is disconnected again.
TEST_P(ShtrihReturnFaults, RegisterNotOpenedRefundsNothing)
{
    // Each case stops the register from opening in a different way and lists the device calls it
    // expects. A type without a driver makes none, a failing Connect gives Connect then
    // Disconnect, and an unknown speed gives only Disconnect.
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        QStringList deviceCalls;
    } cases[] = {
        {"no driver for the type", [this] { settings.typeKKM = 9; }, {}},
        {"no answer",
         [this] {
             device.injectFault({QStringLiteral("Connect"), 1, ShtrihDevice::NoLink});
         },
         {"Connect", "Disconnect"}},
        {"a speed the register has not", [this] { settings.baudRate = QStringLiteral("12345"); }, {"Disconnect"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Settings, faults and the call journal are reset for each case so that one case cannot
        // affect the next.
        settings = registerSettings(1);
        device.clearFaults();
        device.journal().clear();
        c.arrange();
        const ReturnResult result = runReturn();
        EXPECT_EQ(result.kind, ReturnResult::NotConnected);
        // This refusal has no result text.
        EXPECT_EQ(returnResultText(result, kCheckId), QString());
        EXPECT_EQ(prints, 0);
        EXPECT_EQ(device.journal().calls(), c.deviceCalls);
        EXPECT_FALSE(refunded.hasEntry());
        // The lock is gone with the return: another statement changes the row at once.
        db.execute(QStringLiteral("update TBL_CHECK set TYPE_PAY = TYPE_PAY where ID = %1").arg(kCheckId));
        // The receipt is still sold.
        EXPECT_EQ(state(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Register, ShtrihReturnFaults, ::testing::Values(1));

namespace {

// The workstation killed in the middle of a return: returns the receipt through the
// emulated Shtrih-M on its own connection, with its return journal.
TEST(ReturnChild, ReturnsOnItsOwnConnection)
{
    // Set only by runReturnChild; when the test is run directly, it skips.
    const QString path = qEnvironmentVariable("KV_RETURN_CHILD_DB");
    if (path.isEmpty())
        GTEST_SKIP() << "run by ReturnCrash";
    ScopedDeviceTimeFake deviceTime;
    automation::emulators::shtrihDevice().registers[ShtrihDevice::CashRegister] = 50000;
    fb::Attachment db(dbtest::client());
    fb::ConnectOptions options;
    options.database = path;
    options.password = qEnvironmentVariable("KV_RETURN_CHILD_PASSWORD", QStringLiteral("zolvquent"));
    db.connect(options);
    // Recover mode plays the next start. It completes a journaled return and, when the print is
    // unconfirmed, answers that it was printed. The exit code packs both report kinds the same way
    // recoveryCode does.
    if (qEnvironmentVariable("KV_RETURN_CHILD_MODE") == QLatin1String("recover")) { // the next start
        PrintedJournal journal(PrintedJournal::returnPathFor(path));
        ReturnRecovery recovery(db, journal);
        const ReturnRecovery::Report found = recovery.completeRecordedReturn();
        ReturnRecovery::Report::Kind decided = ReturnRecovery::Report::Nothing;
        if (found.kind == ReturnRecovery::Report::Unconfirmed)
            decided = recovery.decideUnconfirmed(true).kind;
        db.disconnect();
        ::_exit(20 + 5 * int(found.kind) + int(decided));
    }
    PrintedReceiptMemo refunded;
    // The return journal sits at the path derived from the database, the same path the parent and
    // later starts read.
    ReceiptReturn doReturn(db, refunded, PrintedJournal(PrintedJournal::returnPathFor(path)));
    // Exits with 0 for Returned and 1 otherwise. A run aborted at the chosen step ends with 86
    // instead, which the crash tests expect.
    const ReturnResult result = doReturn.run(kCheckId, registerSettings(1), &KKMFiscalRegister::create);
    ::_exit(result.kind == ReturnResult::Returned ? 0 : 1);
}

// The child on a database: a return killed at `step`, or the next start ("recover").
struct ReturnRun
{
    QString database;
    // The step at which the child is aborted when mode is empty.
    PaymentStep step = PaymentStep::ReturnPrinted;
    QString mode;
    QString password;   // empty: the embedded default
    QString programDir; // where a server database's journal lives
    QString computer;   // KVIRON_COMPUTER_NAME; empty: this computer's
};

// Re-runs this test binary filtered to ReturnChild, with the run described in its environment, and
// returns the child's exit code.
int runReturnChild(const ReturnRun &run)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_RETURN_CHILD_DB"), run.database);
    env.insert(QStringLiteral("KV_RETURN_CHILD_MODE"), run.mode);
    // The abort step is set only for a return run; a recover run gets 0.
    env.insert(QStringLiteral("KVIRON_ABORT_AT_PAYMENT_STEP"), run.mode.isEmpty() ? QString::number(int(run.step)) : QStringLiteral("0"));
    const std::pair<const char *, QString> extra[] = {
        {"KV_RETURN_CHILD_PASSWORD", run.password}, {"KVIRON_PROGRAM_DIR", run.programDir}, {"KVIRON_COMPUTER_NAME", run.computer}};
    // Empty optional values are left out so that the child keeps its defaults.
    for (const auto &[name, value] : extra)
        if (!value.isEmpty())
            env.insert(QString::fromLatin1(name), value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ReturnChild.ReturnsOnItsOwnConnection")});
    // Returns -1 when the child does not start or does not finish within 120 seconds.
    if (!child.waitForStarted() || !child.waitForFinished(120000))
        return -1;
    return child.exitCode();
}

// Shorthand for a run on a local database with no mode, password, folder or computer name.
int runReturnChild(const QString &path, PaymentStep step)
{
    ReturnRun run;
    run.database = path;
    run.step = step;
    return runReturnChild(run);
}

// A return killed at each step after its print: the next start completes it once
// (state 4 and one held copy), or asks when the print was never confirmed, and a
// second return is refused without a second refund.
TEST(ReturnCrash, KilledAtEachStepRefundsOnce)
{
    using Kind = ReturnRecovery::Report::Kind;
    struct Case
    {
        PaymentStep step;
        Kind found;
    };
    // Pairs the step each kill follows with the report the next start must give: unconfirmed right
    // after the print, completed after the journal's print step or the stored state, and already
    // closed after the commit.
    const Case cases[] = {{PaymentStep::ReturnPrinted, Kind::Unconfirmed},
                          {PaymentStep::ReturnJournalPrinted, Kind::ClosedPrinted},
                          {PaymentStep::ReturnStored, Kind::ClosedPrinted},
                          {PaymentStep::ReturnCommitted, Kind::AlreadyClosed}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.step));
        automation::emulators::resetAll();
        dbtest::TestDatabase db = schematest::templateCopy();
        seedSoldReceipt(db);
        // 86 is the exit code of a child aborted at its step.
        ASSERT_EQ(runReturnChild(db.path(), c.step), 86);

        // The next start.
        fb::Attachment later(dbtest::client());
        later.connect(db.options());
        PrintedJournal journal(PrintedJournal::returnPathFor(db.path()));
        ReturnRecovery recovery(later, journal);
        ReturnRecovery::Report report = recovery.completeRecordedReturn();
        EXPECT_EQ(report.kind, c.found);
        EXPECT_EQ(report.receipt.checkId, kCheckId);
        if (report.kind == Kind::Unconfirmed) {
            // The question shows the register's last document number given to it, here 7.
            EXPECT_TRUE(receipt::returnQuestionText(report.receipt, 7).contains(QStringLiteral("Последний документ ККМ: № 7")));
            // Answering that it was printed completes the return.
            report = recovery.decideUnconfirmed(true);
            EXPECT_EQ(report.kind, Kind::ClosedPrinted);
        }
        // Whatever the step, the end is the same: the journal is cleared, the state is 4, there is
        // one held copy of 200.00 with one line, and 2 packs are reserved.
        EXPECT_FALSE(journal.read().has_value());
        EXPECT_EQ(db.scalar(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kCheckId)).toInt(), 4);
        EXPECT_EQ(db.scalar(QStringLiteral("select SUM_CHECK || '/' || (select count(*) from TBL_CHECK_LINES L "
                                           "where L.CHECK_ID = C.ID) from TBL_CHECK C where STATE_CHECK = 2"))
                      .toString(),
                  "200.00/1");
        EXPECT_EQ(db.scalar("select QNT_BALANCE || '/' || QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001").toString(), "8.0000/2.0000");
        // A second start finds nothing; a second return prints nothing.
        EXPECT_EQ(recovery.completeRecordedReturn().kind, Kind::Nothing);
        int prints = 0;
        PrintedReceiptMemo refunded;
        ReceiptReturn again(later, refunded, PrintedJournal(PrintedJournal::returnPathFor(db.path())));
        const ReturnResult result = again.run(kCheckId, registerSettings(1), [&prints](int type, const QString &password) {
            return std::unique_ptr<FiscalRegister>(std::make_unique<CountingRegister>(KKMFiscalRegister::create(type, password), prints));
        });
        EXPECT_EQ(result.kind, ReturnResult::NotClosed);
        EXPECT_EQ(prints, 0);
        EXPECT_EQ(db.scalar("select count(*) from TBL_CHECK where STATE_CHECK = 2").toInt(), 1);
        later.disconnect();
    }
}

// A started return the user says was not printed: the receipt stays sold.
TEST(ReturnCrash, UnconfirmedReturnNotPrintedLeavesTheReceiptSold)
{
    automation::emulators::resetAll();
    dbtest::TestDatabase db = schematest::templateCopy();
    seedSoldReceipt(db);
    ASSERT_EQ(runReturnChild(db.path(), PaymentStep::ReturnPrinted), 86);
    fb::Attachment later(dbtest::client());
    later.connect(db.options());
    PrintedJournal journal(PrintedJournal::returnPathFor(db.path()));
    ReturnRecovery recovery(later, journal);
    ASSERT_EQ(recovery.completeRecordedReturn().kind, ReturnRecovery::Report::Unconfirmed);
    // Answering that it was not printed clears the journal and leaves the receipt sold, at state 3
    // with no held copy.
    EXPECT_EQ(recovery.decideUnconfirmed(false).kind, ReturnRecovery::Report::Nothing);
    EXPECT_FALSE(journal.read().has_value());
    EXPECT_EQ(db.scalar(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kCheckId)).toInt(), 3);
    EXPECT_EQ(db.scalar("select count(*) from TBL_CHECK where STATE_CHECK = 2").toInt(), 0);
    later.disconnect();
}

} // namespace

namespace {

using Kind = ReturnRecovery::Report::Kind;

// Mirrors the child's exit code in recover mode, so the expected report kinds can be compared with
// it.
int recoveryCode(Kind found, Kind decided = Kind::Nothing) { return 20 + 5 * int(found) + int(decided); }

// A return a killed workstation printed, and another workstation on the same
// database (its own attachment and computer) before or after the killed one's
// restart: never refunded or deleted elsewhere, completed once by the owner.
class MarkedReturn
{
public:
    // other_ plays the second workstation. It connects and seeds the sold receipt before any child
    // runs.
    MarkedReturn(fb::ConnectOptions options, QString programDir) : options_(std::move(options)), programDir_(std::move(programDir))
    {
        other_.connect(options_);
        seedSoldReceipt(other_);
    }
    ~MarkedReturn() { other_.disconnect(); }

    // A child run as computer TILL-A, with this database's options and program folder.
    ReturnRun tillA(const QString &mode, PaymentStep step = PaymentStep::ReturnPrinted) const
    {
        return ReturnRun{options_.database, step, mode, options_.password, programDir_, QStringLiteral("TILL-A")};
    }
    QString value(const QString &sql) { return dbtest::scalar(other_, sql).toString(); }

    void run(PaymentStep step, bool restartFirst)
    {
        ASSERT_EQ(runReturnChild(tillA({}, step)), 86);
        // After the kill, the row is still closed (3) and carries mark 2 from TILL-A.
        EXPECT_EQ(value(QStringLiteral("select STATE_CHECK || '/' || PRINT_MARK || '/' || PRINT_COMPUTER from TBL_CHECK "
                                       "where ID = %1")
                            .arg(kCheckId)),
                  "3/2/TILL-A");
        // The restart's expected code: a kill right after the print needs the yes answer, while a
        // later kill is completed outright.
        const int restarted = step == PaymentStep::ReturnPrinted ? recoveryCode(Kind::Unconfirmed, Kind::ClosedPrinted) : recoveryCode(Kind::ClosedPrinted);
        // With restartFirst, the owner completes the return before the other workstation tries.
        if (restartFirst) {
            EXPECT_EQ(runReturnChild(tillA(QStringLiteral("recover"))), restarted);
        }

        // The other workstation's return, and its deletion from the journal.
        int prints = 0;
        PrintedReceiptMemo refunded;
        ReceiptReturn elsewhere(other_, refunded);
        const ReturnResult result = elsewhere.run(kCheckId, registerSettings(1), [&prints](int type, const QString &password) {
            return std::unique_ptr<FiscalRegister>(std::make_unique<CountingRegister>(KKMFiscalRegister::create(type, password), prints));
        });
        // The other workstation's return must never print, whatever the order.
        EXPECT_EQ(prints, 0);
        fb::Transaction tr(other_);
        fb::Dataset docs(other_, tr);
        // Sets up the documents list as the program does and opens it, to find the receipt and try
        // to delete it.
        docssql::setUpRashodDocs(docs);
        docs.open();
        const int row = docs.find(QStringLiteral("ID"), kCheckId);
        // If the return was completed first, the receipt is gone from the list and the return is
        // refused as NotClosed. If the receipt is still marked, the return names TILL-A and the
        // row's deletion is refused.
        if (restartFirst) {
            EXPECT_EQ(result.kind, ReturnResult::NotClosed);
            EXPECT_EQ(row, -1);
        } else {
            EXPECT_EQ(result.kind, ReturnResult::MarkedElsewhere);
            const QString text = receipt::markedReceiptText(kCheckId, {receipt::MarkKind::Return, QStringLiteral("TILL-A"), {}});
            EXPECT_EQ(returnResultText(result, kCheckId), text);
            EXPECT_TRUE(text.contains(QStringLiteral("«TILL-A»")));
            ASSERT_GE(row, 0);
            EXPECT_FALSE(docs.deleteRow(row));
            EXPECT_EQ(receipt::markedElsewhereText(other_, kCheckId), text);
        }
        // Committed before the owner's later restart, so the other workstation holds nothing on
        // the row.
        tr.commit();
        if (!restartFirst) {
            EXPECT_EQ(runReturnChild(tillA(QStringLiteral("recover"))), restarted);
        }

        // In both orders the end is the same: state 4, the mark cleared, one held copy, 2 packs
        // reserved, and a further start that finds nothing.
        EXPECT_EQ(value(QStringLiteral("select STATE_CHECK || '/' || coalesce(PRINT_MARK, 0) from TBL_CHECK where ID = %1").arg(kCheckId)), "4/0");
        EXPECT_EQ(value(QStringLiteral("select list(SUM_CHECK || '/' || (select count(*) from TBL_CHECK_LINES L "
                                       "where L.CHECK_ID = C.ID)) from TBL_CHECK C where STATE_CHECK = 2")),
                  "200.00/1");
        EXPECT_EQ(value("select QNT_BALANCE || '/' || QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 9001"), "8.0000/2.0000");
        EXPECT_EQ(runReturnChild(tillA(QStringLiteral("recover"))), recoveryCode(Kind::Nothing));
    }

    // Till A's return is killed after its print; a workstation that ignores marks
    // completes it anyway; A's restart says where it was completed.
    void completedElsewhere()
    {
        ASSERT_EQ(runReturnChild(tillA({}, PaymentStep::ReturnPrinted)), 86);
        // A workstation that ignores marks writes the return as done on TILL-B and clears the
        // mark.
        dbtest::execute(other_, {QStringLiteral("update TBL_CHECK set STATE_CHECK = 4, PRINT_MARK = null, PRINT_COMPUTER = "
                                                "'TILL-B', PRINT_INSTANCE = 'another' where ID = %1")
                                     .arg(kCheckId)});
        EXPECT_EQ(runReturnChild(tillA(QStringLiteral("recover"))), recoveryCode(Kind::ClosedElsewhere));
        // closedReport, read through the other attachment with the same close values, gives the
        // same ClosedElsewhere kind.
        const ReturnRecovery::Report report = receipt::closedReport(other_, CloseValues{kCheckId, 20000, 1, 0, 0, 1, 1, QString()});
        EXPECT_EQ(report.kind, Kind::ClosedElsewhere);
        // The warning names both the receipt and TILL-B.
        EXPECT_EQ(receipt::returnClosedElsewhereText(report.receipt, report.elsewhere),
                  QStringLiteral("Печать возврата по чеку № %1 на этом рабочем месте прервалась, а возврат уже выполнен на "
                                 "рабочем месте «TILL-B». Проверьте документы ККМ: возврат мог быть пробит дважды.")
                      .arg(kCheckId));
        EXPECT_EQ(runReturnChild(tillA(QStringLiteral("recover"))), recoveryCode(Kind::Nothing));
    }

private:
    fb::ConnectOptions options_;
    QString programDir_;
    fb::Attachment other_{dbtest::client()};
};

struct MarkedCase
{
    PaymentStep step;
    bool restartFirst;
};
// Both steps after the print, each with the owner restarting both before and after the other
// workstation's try.
const MarkedCase kMarkedCases[] = {{PaymentStep::ReturnPrinted, false},
                                   {PaymentStep::ReturnPrinted, true},
                                   {PaymentStep::ReturnJournalPrinted, false},
                                   {PaymentStep::ReturnJournalPrinted, true}};

TEST(MarkedReturnOnTheFile, NeverRefundedElsewhereAndCompletedOnceByItsOwner)
{
    ScopedDeviceTimeFake deviceTime;
    for (const MarkedCase &c : kMarkedCases) {
        // step*10 + restartFirst tells the four cases apart in a failure's trace.
        SCOPED_TRACE(int(c.step) * 10 + int(c.restartFirst));
        automation::emulators::resetAll();
        dbtest::TestDatabase db = schematest::templateCopy();
        MarkedReturn(db.options(), {}).run(c.step, c.restartFirst);
    }
}

TEST(MarkedReturnOnTheFile, CompletedElsewhereIsReportedAtTheRestart)
{
    automation::emulators::resetAll();
    dbtest::TestDatabase db = schematest::templateCopy();
    MarkedReturn(db.options(), {}).completedElsewhere();
}

TEST(MarkedReturnOnTheServer, NeverRefundedElsewhereAndCompletedOnceByItsOwner)
{
    // Runs only where a loopback database server can be reached.
    const dbtest::LoopbackServer server = dbtest::LoopbackServer::probe();
    DBTEST_REQUIRE_SERVER(server);
    ScopedDeviceTimeFake deviceTime;
    // A server database's journal lives in the program folder, so every child gets this temporary
    // one.
    QTemporaryDir programDir;
    for (const MarkedCase &c : kMarkedCases) {
        SCOPED_TRACE(int(c.step) * 10 + int(c.restartFirst));
        automation::emulators::resetAll();
        const schematest::ServerTemplate database(server);
        MarkedReturn(database.options(), programDir.path()).run(c.step, c.restartFirst);
    }
    // After the four cases, runs completedElsewhere on a fresh server database.
    const schematest::ServerTemplate database(server);
    MarkedReturn(database.options(), programDir.path()).completedElsewhere();
}

// A return killed after its print on a server database, and the program folder moved
// with its journals before the restart: the restart is another instance of the same
// computer and completes the return once, as a sale's close is completed.
TEST(MarkedReturnOnTheServer, CompletedByTheRestartAfterTheProgramFolderMoved)
{
    const dbtest::LoopbackServer server = dbtest::LoopbackServer::probe();
    DBTEST_REQUIRE_SERVER(server);
    ScopedDeviceTimeFake deviceTime;
    struct Case
    {
        PaymentStep step;
        int restarted;
    };
    // Expected restart codes: completed outright when killed after the journal's print step, and
    // completed after a yes answer when killed at the print.
    const Case cases[] = {{PaymentStep::ReturnJournalPrinted, recoveryCode(Kind::ClosedPrinted)},
                          {PaymentStep::ReturnPrinted, recoveryCode(Kind::Unconfirmed, Kind::ClosedPrinted)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.step));
        automation::emulators::resetAll();
        const schematest::ServerTemplate database(server);
        QTemporaryDir root;
        const QString before = root.filePath(QStringLiteral("before"));
        const QString after = root.filePath(QStringLiteral("after"));
        // The first child writes its journal under before; the folder is then renamed to after
        // before the restart.
        ASSERT_TRUE(QDir().mkpath(before));
        fb::Attachment other(dbtest::client());
        other.connect(database.options());
        seedSoldReceipt(other);
        // The computer name stays TILL-A for both runs, so the restart counts as the same
        // computer.
        ReturnRun run{database.options().database, c.step, {}, database.options().password, before, QStringLiteral("TILL-A")};
        ASSERT_EQ(runReturnChild(run), 86);
        ASSERT_TRUE(QDir().rename(before, after));
        run.mode = QStringLiteral("recover");
        run.programDir = after;
        EXPECT_EQ(runReturnChild(run), c.restarted);
        EXPECT_EQ(
            dbtest::scalar(other, QStringLiteral("select STATE_CHECK || '/' || coalesce(PRINT_MARK, 0) from TBL_CHECK where ID = %1").arg(kCheckId)).toString(),
            "4/0");
        EXPECT_EQ(dbtest::scalar(other, QStringLiteral("select list(SUM_CHECK) from TBL_CHECK where STATE_CHECK = 2")).toString(), "200.00");
        // A third start finds nothing.
        EXPECT_EQ(runReturnChild(run), recoveryCode(Kind::Nothing));
        other.disconnect();
    }
}

// This workstation's start completes a return its journal records as printed, while
// another workstation (its own attachment) prints a return of the same receipt, in both
// orders: the row marked by the other is left alone, the start says who holds it and
// keeps its journal; once the other has completed it, the start says where. Completed
// here first, the other's mark is refused.
class ReturnBesideAMark
{
public:
    // here_ is this workstation's start and other_ is the second workstation. The journal already
    // records the return as printed, with a register number.
    explicit ReturnBesideAMark(fb::ConnectOptions options) : options_(std::move(options))
    {
        here_.connect(options_);
        other_.connect(options_);
        seedSoldReceipt(other_);
        // The entry holds the Printed state, the database, and the sold receipt's close values.
        journal_.write({PrintedJournal::State::Printed, options_.database, CloseValues{kCheckId, 20000, 1, 0, 0, 1, 1, QStringLiteral("0012345678")}, {}});
    }
    ~ReturnBesideAMark()
    {
        here_.disconnect();
        other_.disconnect();
    }

    void markedElsewhereFirst()
    {
        // The other workstation marks the row for its own return.
        dbtest::execute(other_, {QStringLiteral("update TBL_CHECK set PRINT_MARK = 2, PRINT_COMPUTER = 'TILL-B', "
                                                "PRINT_INSTANCE = 'another' where ID = %1")
                                     .arg(kCheckId)});
        // The start refuses, names TILL-B, and leaves both the row and its journal untouched.
        ReturnRecovery::Report report = ReturnRecovery(here_, journal_).completeRecordedReturn();
        EXPECT_EQ(report.kind, Kind::Failed);
        EXPECT_EQ(report.error, receipt::markedReceiptText(kCheckId, {receipt::MarkKind::Return, QStringLiteral("TILL-B"), {}}));
        EXPECT_EQ(row(), QStringLiteral("3/2/TILL-B/0"));
        ASSERT_TRUE(journal_.read().has_value());

        // The other workstation completes the return: state 4, with the mark cleared.
        dbtest::execute(other_, {QStringLiteral("update TBL_CHECK set STATE_CHECK = 4, PRINT_MARK = null where ID = %1").arg(kCheckId)});
        report = ReturnRecovery(here_, journal_).completeRecordedReturn();
        EXPECT_EQ(report.kind, Kind::ClosedElsewhere);
        EXPECT_EQ(report.elsewhere, QStringLiteral("рабочем месте «TILL-B»"));
        EXPECT_FALSE(journal_.read().has_value());
        // TILL-B stays on the row as its computer, with one held copy.
        EXPECT_EQ(row(), QStringLiteral("4/0/TILL-B/1"));
    }

    void returnedHereFirst()
    {
        // Completed here first, the row ends with its mark cleared and no computer on it.
        EXPECT_EQ(ReturnRecovery(here_, journal_).completeRecordedReturn().kind, Kind::ClosedPrinted);
        fb::Transaction tr(other_);
        // The other workstation's later mark is refused.
        EXPECT_FALSE(receipt::setPrintMark(other_, tr, kCheckId, receipt::MarkKind::Return, {QStringLiteral("TILL-B"), QStringLiteral("another")}));
        tr.commit();
        EXPECT_EQ(row(), QStringLiteral("4/0/-/1"));
    }

private:
    // State, mark, marking workstation and the held copies of the return.
    QString row()
    {
        return dbtest::scalar(other_, QStringLiteral("select STATE_CHECK || '/' || coalesce(PRINT_MARK, 0) || '/' || "
                                                     "coalesce(PRINT_COMPUTER, '-') || '/' || (select count(*) from "
                                                     "TBL_CHECK H where H.STATE_CHECK = 2) from TBL_CHECK where ID = %1")
                                          .arg(kCheckId))
            .toString();
    }

    fb::ConnectOptions options_;
    QTemporaryDir folder_;
    // Built after folder_, whose path it uses, because members are initialized in declaration
    // order.
    PrintedJournal journal_{folder_.filePath(QStringLiteral("return.journal"))};
    fb::Attachment here_{dbtest::client()};
    fb::Attachment other_{dbtest::client()};
};

// Each order runs on its own copy. The first is in a block so that its copy is dropped before the
// second is made.
TEST(ReturnBesideAMark, OnTheFileInBothOrders)
{
    automation::emulators::resetAll();
    {
        dbtest::TestDatabase db = schematest::templateCopy();
        ReturnBesideAMark(db.options()).markedElsewhereFirst();
    }
    dbtest::TestDatabase db = schematest::templateCopy();
    ReturnBesideAMark(db.options()).returnedHereFirst();
}

TEST(ReturnBesideAMark, OnTheServerInBothOrders)
{
    // Skips when no server can be reached. Each order gets its own server database.
    const dbtest::LoopbackServer server = dbtest::LoopbackServer::probe();
    DBTEST_REQUIRE_SERVER(server);
    automation::emulators::resetAll();
    {
        const schematest::ServerTemplate database(server);
        ReturnBesideAMark(database.options()).markedElsewhereFirst();
    }
    const schematest::ServerTemplate database(server);
    ReturnBesideAMark(database.options()).returnedHereFirst();
}

} // namespace
