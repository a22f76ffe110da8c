// Receipt payment without any window: the result of every way a payment can go,
// against the emulated Shtrih-M register and a real database.
#include "tests/workplace/support/CloseFailures.h"
#include "tests/workplace/support/ForwardingRegister.h"
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/ReceiptLocks.h"
#include "data/receipt/ReceiptPayment.h"
#include "drivers/UDeviceWait.h"
#include "platform/automation/emulators/Emulators.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "workplace/payment/KKMFiscalRegister.h"

#include <gtest/gtest.h>
#include <QFile>
#include <sys/stat.h>
#include <stdexcept>

namespace {

using automation::emulators::Fault;
using automation::emulators::ShtrihDevice;

// The receipt row that SetUp opens and that state() and numKKM() read. Tests that need a second
// receipt open kCheckId + 1 with openReceipt.
constexpr int kCheckId = 501;

// Raises from the print, as a driver whose server error escaped would.
class ThrowingRegister final : public ForwardingRegister
{
public:
    using ForwardingRegister::ForwardingRegister;
    // Only the sale print is replaced. Every other call goes to the wrapped register, so it still
    // connects, and DeviceThrew checks that a Disconnect is still sent after this throw.
    int printCheck(const QString &, const QStringList &, const QList<double> &, const QList<double> &, const QList<int> &, const QStringList &, double, double,
                   int) override
    {
        // DeviceThrew expects this text in the result's error, with the receipt left at state 1
        // and no journal record.
        throw std::runtime_error("Сервер ККМ не отвечает");
    }
};

// Each test gets its own copy of the schema template, one transaction on it shared by all its
// payments, and a freshly reset emulated Shtrih-M, so device counters such as netShiftSales start
// at zero. The memo and the journal are members rather than per call, so whatever one pay() leaves
// in them is still there for the next pay() in the same test.
class PaymentOutcomes : public ::testing::Test
{
public:
    void SetUp() override
    {
        automation::emulators::resetAll();
        db.execute({QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (9001, '1', current_date)"),
                    QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (9001, 9001, 'Анальгин')"),
                    QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, "
                                   "PRICE_ROZN, FASOVKA) values (9001, 9001, 9001, 10, 10, 100, 1)")});
        openReceipt();
        // Type 1 is the driver the emulated Shtrih-M answers. RefusedBeforePrinting switches to
        // type 9, which has no driver.
        settings.useKKM = true;
        settings.typeKKM = 1;
        settings.portKKM = QStringLiteral("COM1");
        settings.baudRate = QStringLiteral("115200");
        settings.timeoutKKM = 50;
        settings.kkmPassword = QStringLiteral("30");
    }
    void openReceipt(int checkId = kCheckId)
    {
        db.execute({QStringLiteral("insert into TBL_CHECK (ID, USER_ID) values (%1, 1)").arg(checkId),
                    QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, "
                                   "DISCOUNT_PROC) values (%1, 9001, 100, 2, 0)")
                        .arg(checkId)});
    }
    // Mirrors the seeded line in kopecks: 2 packs at 10000 make the 20000 total that a successful
    // print adds to netShiftSales. A negative freeBalance such as -1 makes the payment refuse with
    // NegativeBalance.
    ReceiptToPay receipt(Qty freeBalance = 8 * kQtyOne) const
    {
        ReceiptToPay r;
        r.checkId = kCheckId;
        r.lines = {PaymentLine{QStringLiteral("Анальгин"), 10000, 2 * kQtyOne, freeBalance, 0}};
        r.totals = ReceiptTotals{20000, 20000, 1};
        r.payTypeId = 1;
        r.user = ReceiptUser{1, QStringLiteral("Иванова"), true, true, false};
        return r;
    }
    // Builds a new ReceiptPayment on every call, over the fixture's transaction, memo and journal.
    // The default factory makes the real register driver against the emulator; DeviceThrew passes
    // a factory that wraps it.
    PaymentResult pay(const ReceiptToPay &r, FiscalRegisterFactory registers = &KKMFiscalRegister::create)
    {
        ReceiptPayment payment(db.attachment(), tr, memo, journal);
        return payment.pay(r, settings, registers);
    }
    int state() { return db.scalar(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(kCheckId)).toInt(); }
    QString numKKM() { return db.scalar(QStringLiteral("select NUM_KKM from TBL_CHECK where ID = %1").arg(kCheckId)).toString(); }
    // Installs the failing-close database objects and arms them for `times` closes.
    // PrintedCloseFailedThenOnlyClosed arms two, which is enough for the first payment's close to
    // fail and for the second payment's close to succeed.
    void failCloses(int times)
    {
        db.execute(closefailures::installStatements());
        db.scalar(closefailures::addFailures(times));
    }

    // Replaces the message service for the test's lifetime, so a payment shows no window.
    ui::ScopedMessageFake messages;
    ScopedDeviceTimeFake deviceTime;
    // Declared before tr, device and journal because they are built from it, and members are
    // initialized in declaration order.
    dbtest::TestDatabase db = schematest::templateCopy();
    fb::Transaction tr{db.attachment()};
    ShtrihDevice &device = automation::emulators::shtrihDevice();
    ReceiptSettings settings;
    PrintedReceiptMemo memo;
    // The journal path is derived from the database path, so each test's copy has its own journal
    // file.
    PrintedJournal journal{PrintedJournal::pathFor(db.path())};
};

TEST_F(PaymentOutcomes, PrintedAndClosed)
{
    const PaymentResult result = pay(receipt());
    EXPECT_EQ(result.outcome, PaymentOutcome::Closed);
    EXPECT_TRUE(result.printed);
    // The number comes from the emulated device, and the same value must be stored in NUM_KKM.
    // State 3 is a closed receipt, and netShiftSales equals the receipt's 20000.
    EXPECT_EQ(result.numKKM, "0012345678");
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(numKKM(), "0012345678");
    EXPECT_EQ(device.netShiftSales(), 20000);
    // After a clean close, neither the memo nor the journal keeps an entry.
    EXPECT_FALSE(memo.hasEntry());
    EXPECT_FALSE(journal.read().has_value());
}

// The close statement of the screen's transaction is prepared at its first close and
// kept across the commit-retainings for the next receipts.
TEST_F(PaymentOutcomes, CloseStatementIsPreparedOncePerTransaction)
{
    // Lists this connection's prepared statements whose text is the receipt close update, read
    // from the Firebird monitoring table MON$STATEMENTS.
    const auto closeStatements = [this] {
        return db.rows(QStringLiteral("select MON$STATEMENT_ID from MON$STATEMENTS where MON$ATTACHMENT_ID = "
                                      "current_connection and MON$SQL_TEXT starting with 'update TBL_CHECK set DT_CHECK'"));
    };
    // One closer is shared by both payments, so its prepared statement outlives each
    // ReceiptPayment.
    ReceiptCloser closer(db.attachment(), tr);
    QList<QList<QVariantList>> seen;
    for (const int checkId : {kCheckId, kCheckId + 1}) {
        if (checkId != kCheckId)
            openReceipt(checkId);
        ReceiptToPay r = receipt();
        r.checkId = checkId;
        ReceiptPayment payment(db.attachment(), tr, memo, journal, closer);
        EXPECT_EQ(payment.pay(r, settings, &KKMFiscalRegister::create).outcome, PaymentOutcome::Closed) << checkId;
        seen << closeStatements();
    }
    // Exactly one close statement exists after the first receipt, and the same statement ids after
    // the second. The shift total is two sales of 20000.
    ASSERT_EQ(seen[0].size(), 1);
    EXPECT_EQ(seen[1], seen[0]); // the same statement, not prepared again
    EXPECT_EQ(device.netShiftSales(), 40000);
}

// So are the locks and the snapshot read when the screen keeps them for its payments.
// The payment's stock locks hold the receipt's stock lines and those alone: another
// workstation's change of one waits out its lock time and fails, of another goes through.
TEST_F(PaymentOutcomes, StockLocksHoldTheReceiptsStockLinesAlone)
{
    // A second stock line that is not on the receipt; the other workstation must still be able to
    // change it.
    db.execute({QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, "
                               "PRICE_ROZN, FASOVKA) values (9002, 9001, 9001, 10, 10, 100, 1)")});
    receipt::ReceiptLocker locks(db.attachment(), tr);
    locks.lockReceiptStock(kCheckId);
    fb::Attachment other(dbtest::client());
    other.connect(db.options());
    // This is the other workstation's own transaction. Its update of a locked line is expected to
    // end in fb::Error rather than block indefinitely.
    fb::Transaction changing(other, fb::TransactionOptions{false, 1});
    fb::Statement change(other, changing, QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = 90 where ID = :ID"));
    change.setParam(QStringLiteral("ID"), 9002);
    EXPECT_NO_THROW(change.execute());
    change.setParam(QStringLiteral("ID"), 9001);
    EXPECT_THROW(change.execute(), fb::Error);
    // Both transactions are rolled back so that no lock or change outlives the test.
    changing.rollback();
    tr.rollback();
}

TEST_F(PaymentOutcomes, LockSnapshotAndMarkStatementsArePreparedOncePerTransaction)
{
    // Each fragment picks out one statement that the payment runs, matched by a substring of its
    // SQL text in the monitoring table.
    const QStringList texts{QStringLiteral("STATE_CHECK = 1 and CONNECTION_ID = current_connection with lock"),
                            QStringLiteral("select PRIHOD_DOC_TOVAR from TBL_CHECK_LINES"), QStringLiteral("select CLIENT_ID from TBL_CHECK where"),
                            QStringLiteral("DISCOUNT_PROC, QNT_FASOVKA from TBL_CHECK_LINES"), QStringLiteral("set PRINT_MARK = 1")};
    // Excludes the monitoring query itself: its own text contains the fragment and would otherwise
    // match too.
    const auto statements = [this](const QString &text) {
        return db.rows(QStringLiteral("select MON$STATEMENT_ID from MON$STATEMENTS where MON$ATTACHMENT_ID = "
                                      "current_connection and MON$SQL_TEXT containing '%1' "
                                      "and MON$SQL_TEXT not starting with 'select MON$'")
                           .arg(text));
    };
    // All four helpers are built once and handed to both payments, as a screen would keep them
    // across receipts.
    ReceiptCloser closer(db.attachment(), tr);
    receipt::ReceiptLocker locks(db.attachment(), tr);
    SnapshotReader snapshots(db.attachment(), tr);
    receipt::PrintMarker marks(db.attachment(), tr, receipt::MarkKind::Sale);
    QList<QList<QList<QVariantList>>> seen;
    for (const int checkId : {kCheckId, kCheckId + 1}) {
        if (checkId != kCheckId)
            openReceipt(checkId);
        ReceiptToPay r = receipt();
        r.checkId = checkId;
        ReceiptPayment payment(db.attachment(), tr, memo, journal, closer, locks, snapshots, marks);
        EXPECT_EQ(payment.pay(r, settings, &KKMFiscalRegister::create).outcome, PaymentOutcome::Closed) << checkId;
        QList<QList<QVariantList>> now;
        for (const QString &text : texts)
            now << statements(text);
        seen << now;
    }
    // Each fragment must match exactly one statement after the first receipt, and the very same
    // ids after the second.
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(seen[0][i].size(), 1) << texts[i].toStdString();
        EXPECT_EQ(seen[1][i], seen[0][i]) << texts[i].toStdString(); // the same statement, not prepared again
    }
    EXPECT_EQ(device.netShiftSales(), 40000);
}

// The journal file is made once and rewritten in place for every receipt; a record torn
// by a crash is not read, the one before it still is.
TEST_F(PaymentOutcomes, JournalRewrittenInPlaceAndATornRecordIsNotRead)
{
    // Returns the journal file's inode, or 0 when stat fails, so a missing file fails the
    // ASSERT_NE below.
    const auto inode = [this] {
        struct stat info
        {};
        return ::stat(QFile::encodeName(journal.path()).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    ASSERT_EQ(pay(receipt()).outcome, PaymentOutcome::Closed);
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    EXPECT_FALSE(journal.read().has_value());
    openReceipt(kCheckId + 1);
    ReceiptToPay second = receipt();
    second.checkId = kCheckId + 1;
    ASSERT_EQ(pay(second).outcome, PaymentOutcome::Closed);
    // The same inode after the second receipt shows the file was written in place, not replaced by
    // a new file.
    EXPECT_EQ(inode(), first);
    EXPECT_FALSE(journal.read().has_value());

    // Writes a hand-made Started entry and then the same entry marked Printed. The bytes after the
    // first record are then the Printed record.
    PrintedJournal::Entry entry;
    entry.database = db.path();
    entry.close = CloseValues{kCheckId, 20000, 1, 0, 0, 1, 1, QStringLiteral("0012345678")};
    ASSERT_TRUE(journal.write(entry));
    QFile file(journal.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes of the file while it holds only the Started record.
    const QByteArray started = file.readAll();
    file.close();
    entry.state = PrintedJournal::State::Printed;
    ASSERT_TRUE(journal.write(entry));
    ASSERT_EQ(journal.read()->state, PrintedJournal::State::Printed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray both = file.readAll();
    file.close();
    // The part the Printed write added: the bytes past the Started record's length.
    const QByteArray printed = both.mid(started.size());
    QByteArray wrongSum = printed;
    wrongSum.replace("sum=20000", "sum=90000");
    // Three damaged Printed records: one cut in half, one missing its last 4 bytes, and one with
    // its sum field changed from 20000 to 90000. Each is written after the intact Started record,
    // and read() must reject it and still return the Started entry.
    for (const QByteArray &torn : {printed.left(printed.size() / 2), printed.left(printed.size() - 4), wrongSum}) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(started + torn);
        file.close();
        const std::optional<PrintedJournal::Entry> read = journal.read();
        ASSERT_TRUE(read.has_value()) << torn.toStdString();
        EXPECT_EQ(read->state, PrintedJournal::State::Started) << torn.toStdString();
    }
}

// A receipt whose row is gone is not printed: the payment changes no row and the
// register is not asked; with the row back it is printed once and closed.
TEST_F(PaymentOutcomes, ReceiptGoneIsNotPrinted)
{
    // With the row gone, the close updates nothing.
    db.execute(QStringLiteral("delete from TBL_CHECK where ID = %1").arg(kCheckId));
    const PaymentResult first = pay(receipt());
    EXPECT_EQ(first.outcome, PaymentOutcome::CloseChangedNoRow);
    EXPECT_FALSE(first.printed);
    EXPECT_FALSE(memo.hasEntry());
    EXPECT_FALSE(journal.read().has_value());
    // No device call at all, not even a connect: the payment stops before the register is opened.
    EXPECT_TRUE(device.journal().calls().isEmpty());

    openReceipt();
    const PaymentResult second = pay(receipt());
    EXPECT_EQ(second.outcome, PaymentOutcome::Closed);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(numKKM(), "0012345678");
    EXPECT_EQ(device.netShiftSales(), 20000); // printed once
    EXPECT_FALSE(memo.hasEntry());
    EXPECT_FALSE(journal.read().has_value());
}

// Another connection's receipt, or one not open any more, is refused before the
// print; the row stays as it was.
TEST_F(PaymentOutcomes, ReceiptNotThisConnectionsOpenOneIsRefused)
{
    struct Case
    {
        const char *name;
        QString change;
    };
    // Held (2) and closed (3) are not open states. The third case writes state 1 again, but from
    // another attachment, and is still expected to be refused as ReceiptTaken.
    const Case cases[] = {
        {"held", QStringLiteral("update TBL_CHECK set STATE_CHECK = 2 where ID = %1")},
        {"closed", QStringLiteral("update TBL_CHECK set STATE_CHECK = 3 where ID = %1")},
        {"another connection's", QStringLiteral("update TBL_CHECK set STATE_CHECK = 1 where ID = %1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly opened row, so one case's change does not carry into the
        // next.
        db.execute({QStringLiteral("delete from TBL_CHECK where ID = %1").arg(kCheckId)});
        openReceipt();
        fb::Attachment other(dbtest::client());
        other.connect(db.options());
        {
            fb::Transaction changing(other);
            fb::Statement change(other, changing, c.change.arg(kCheckId));
            change.execute();
            // The change is committed and its transaction ended before the payment runs.
            changing.commit();
        }
        // Read after the change, so the check is that the refused payment leaves the row exactly
        // as the other attachment left it.
        const int stateBefore = state();
        const PaymentResult result = pay(receipt());
        EXPECT_EQ(result.outcome, PaymentOutcome::Refused);
        EXPECT_EQ(result.refusal, PaymentRefusal::ReceiptTaken);
        EXPECT_FALSE(result.printed);
        EXPECT_EQ(state(), stateBefore);
        EXPECT_TRUE(device.journal().calls().isEmpty());
        // The result text for this refusal is the same text that receiptTakenText gives for the
        // receipt.
        EXPECT_EQ(receipt::paymentResultText(result, kCheckId), receipt::receiptTakenText(kCheckId));
    }
}

TEST_F(PaymentOutcomes, PrintedCloseFailedThenOnlyClosed)
{
    // With two failing closes, the first payment prints and its close fails; the second must close
    // without printing again.
    failCloses(2);
    const PaymentResult first = pay(receipt());
    EXPECT_EQ(first.outcome, PaymentOutcome::CloseFailed);
    EXPECT_TRUE(first.printed);
    EXPECT_TRUE(first.error.contains("Сбой закрытия чека")) << first.error.toStdString();
    // State 1: the receipt is still open after the failed close.
    EXPECT_EQ(state(), 1);
    const PaymentResult second = pay(receipt());
    EXPECT_EQ(second.outcome, PaymentOutcome::Closed);
    // The device shows only one sale of 20000, and the register number from the first print is the
    // one stored by the second payment's close.
    EXPECT_EQ(device.netShiftSales(), 20000);
    EXPECT_EQ(numKKM(), "0012345678");
}

TEST_F(PaymentOutcomes, RefusedBeforePrinting)
{
    struct Case
    {
        const char *name;
        std::function<void(PaymentOutcomes &)> prepare;
        Qty freeBalance;
        PaymentRefusal refusal;
    };
    // The first case refuses on a negative free balance, the second picks a type with no driver,
    // and the third makes the emulated device answer Connect with NoLink.
    const Case cases[] = {
        {"negative balance", [](PaymentOutcomes &) {}, -1, PaymentRefusal::NegativeBalance},
        {"no driver for the type", [](PaymentOutcomes &t) { t.settings.typeKKM = 9; }, 8 * kQtyOne, PaymentRefusal::NotConnected},
        {"device does not answer",
         [](PaymentOutcomes &t) {
             t.device.injectFault({QStringLiteral("Connect"), 1, ShtrihDevice::NoLink});
         },
         8 * kQtyOne, PaymentRefusal::NotConnected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The device and the type are reset for each case, because the second case changes typeKKM
        // and the third injects a fault.
        automation::emulators::resetAll();
        settings.typeKKM = 1;
        c.prepare(*this);
        const PaymentResult result = pay(receipt(c.freeBalance));
        EXPECT_EQ(result.outcome, PaymentOutcome::Refused);
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_FALSE(result.printed);
        EXPECT_EQ(state(), 1);
        // A shift total of 0 and no journal record mean nothing reached the print.
        EXPECT_EQ(device.netShiftSales(), 0);
        EXPECT_FALSE(journal.read().has_value());
    }
}

TEST_F(PaymentOutcomes, DeviceRefusedWithItsCode)
{
    // The device refuses the sale with NoPaper. The payment must pass that code back and leave the
    // receipt open.
    device.injectFault({QStringLiteral("Sale"), 1, ShtrihDevice::NoPaper});
    const PaymentResult result = pay(receipt());
    EXPECT_EQ(result.outcome, PaymentOutcome::DeviceFailed);
    EXPECT_EQ(result.deviceCode, ShtrihDevice::NoPaper);
    EXPECT_FALSE(result.printed);
    EXPECT_EQ(state(), 1);
    EXPECT_FALSE(memo.hasEntry());
    EXPECT_FALSE(journal.read().has_value());
    // The text shown to the user carries the device's numeric code.
    EXPECT_TRUE(receipt::paymentResultText(result, kCheckId).contains(QString::number(ShtrihDevice::NoPaper)));
}

TEST_F(PaymentOutcomes, DeviceThrew)
{
    // Wraps the real register so that the connection is made and the print then throws.
    const PaymentResult result = pay(receipt(), [](int type, const QString &password) -> std::unique_ptr<FiscalRegister> {
        return std::make_unique<ThrowingRegister>(KKMFiscalRegister::create(type, password));
    });
    EXPECT_EQ(result.outcome, PaymentOutcome::DeviceThrew);
    EXPECT_TRUE(result.error.contains("Сервер ККМ не отвечает"));
    EXPECT_EQ(state(), 1);
    EXPECT_FALSE(journal.read().has_value());
    EXPECT_TRUE(device.journal().calls().contains(QStringLiteral("Disconnect"))); // freed on that path too
}

TEST_F(PaymentOutcomes, WithoutTheRegisterClosedWithoutNumber)
{
    // Without the register, the receipt is still closed, with an empty register number and no
    // device call.
    settings.useKKM = false;
    const PaymentResult result = pay(receipt());
    EXPECT_EQ(result.outcome, PaymentOutcome::Closed);
    EXPECT_FALSE(result.printed);
    EXPECT_EQ(numKKM(), "");
    EXPECT_TRUE(device.journal().calls().isEmpty());
}

} // namespace
