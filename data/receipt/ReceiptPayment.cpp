/*
 * Pays the open receipt. It tests balances, locks the receipt row and its stock lines, marks the
 * receipt as printing for this workstation, prints on the fiscal register and closes the row, all
 * in one shared transaction. The closer, locker, snapshot reader and marker are borrowed or
 * created by the constructors. The printed register number is kept in the memo and the journal
 * until the close is committed, so a later payment, or the recovery at start, only closes the
 * receipt. The commitRetaining calls release the row locks, which is why pay locks again after the
 * mark.
 */
#include "data/receipt/ReceiptPayment.h"
#include "data/receipt/PaymentRules.h"
#include "data/receipt/PaymentSteps.h"
#include "data/receipt/QuantityRule.h"
#include "data/receipt/ReceiptDbErrors.h"
#include "data/receipt/ReceiptLocks.h"
#include "data/receipt/RegisterSession.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/sys/LongTaskGuard.h"

#include <QScopeGuard>
#include <exception>

namespace {

// The outcome stays at its default Refused and printed stays false, so pay clears the print mark
// after any refusal.
PaymentResult refused(PaymentRefusal refusal)
{
    PaymentResult result;
    result.refusal = refusal;
    return result;
}

// Calls after the print is confirmed: an error there must not undo the sale.
template <class F>
void quietly(F &&call)
{
    // Catches every exception type, not only fb::Error, so nothing raised after the print can
    // reach the cashier as a failed sale.
    try {
        call();
    } catch (...) {}
}

// A register that has a number and could not read it reports an error with its
// text; one without a number (a receipt printer) answers an empty one and no text.
bool numberReadFailed(FiscalRegister &device, const QString &number) { return number.isEmpty() && device.errorCode() != 0 && !device.errorText().isEmpty(); }

} // namespace

// Borrows every collaborator; none of the unique_ptr members is set, so the caller keeps them
// alive for as long as this object lives.
ReceiptPayment::ReceiptPayment(fb::Attachment &db, fb::Transaction &transaction, PrintedReceiptMemo &memo, PrintedJournal &journal, ReceiptCloser &closer,
                               receipt::ReceiptLocker &locks, SnapshotReader &snapshots, receipt::PrintMarker &marks)
    : db_(db), transaction_(transaction), memo_(memo), journal_(journal), closer_(closer), locks_(locks), snapshots_(snapshots), marks_(marks)
{}

// Creates its own locker, snapshot reader and sale marker on the same attachment and transaction.
// Each own* pointer is declared before the reference bound to it, so the object exists when the
// reference is initialised.
ReceiptPayment::ReceiptPayment(fb::Attachment &db, fb::Transaction &transaction, PrintedReceiptMemo &memo, PrintedJournal &journal, ReceiptCloser &closer)
    : db_(db), transaction_(transaction), memo_(memo), journal_(journal), closer_(closer), ownLocks_(std::make_unique<receipt::ReceiptLocker>(db, transaction)),
      locks_(*ownLocks_), ownSnapshots_(std::make_unique<SnapshotReader>(db, transaction)), snapshots_(*ownSnapshots_),
      ownMarks_(std::make_unique<receipt::PrintMarker>(db, transaction, receipt::MarkKind::Sale)), marks_(*ownMarks_)
{}

// Also creates its own closer, in the same way as the other collaborators.
ReceiptPayment::ReceiptPayment(fb::Attachment &db, fb::Transaction &transaction, PrintedReceiptMemo &memo, PrintedJournal &journal)
    : db_(db), transaction_(transaction), memo_(memo), journal_(journal), ownCloser_(std::make_unique<ReceiptCloser>(db, transaction)), closer_(*ownCloser_),
      ownLocks_(std::make_unique<receipt::ReceiptLocker>(db, transaction)), locks_(*ownLocks_),
      ownSnapshots_(std::make_unique<SnapshotReader>(db, transaction)), snapshots_(*ownSnapshots_),
      ownMarks_(std::make_unique<receipt::PrintMarker>(db, transaction, receipt::MarkKind::Sale)), marks_(*ownMarks_)
{}

PaymentResult ReceiptPayment::pay(const ReceiptToPay &receipt, const ReceiptSettings &settings, const FiscalRegisterFactory &registers)
{
    // The negative-balance test runs before the database or the register is touched, so a refusal
    // here needs no rollback.
    QList<BalanceCheck> balances;
    for (const PaymentLine &line : receipt.lines)
        balances.append({line.freeBalance, line.minimum});
    if (receipt::hasNegativeBalance(balances))
        return refused(PaymentRefusal::NegativeBalance);
    // A receipt the memo already holds as printed skips the locks and the print: close is given
    // the remembered number with printed true.
    if (const auto printedNumber = memo_.printedNumber(receipt.checkId))
        return close(receipt, *printedNumber, true); // printed already: only the close is left
    // A non-empty answer ends the payment here. It is either a refusal or, when the row is Gone,
    // the result of a close without a number.
    if (const auto notLocked = lockForPayment(receipt))
        return *notLocked;
    // The locks end with the close's commit, or here when nothing was closed.
    const auto release = qScopeGuard([this] { quietly([this] { transaction_.commitRetainingIfRun(); }); });
    // Without a register there is nothing to print: the row is closed with an empty number and
    // printed false.
    if (!settings.useKKM)
        return close(receipt, QString(), false);

    // If another long task holds the guard, the payment is refused as Busy before any register
    // session opens.
    const LongTaskGuard guard;
    if (!guard.acquired())
        return refused(PaymentRefusal::Busy);
    receipt::RegisterSession session(settings, registers);
    if (!session.hasRegister())
        return refused(PaymentRefusal::NotConnected);
    // The workstation is read here because markForPrint and clearPrintMark below both use it.
    workstation_ = receipt::thisWorkstation(db_.options().database);
    if (const auto notMarked = markForPrint(receipt))
        return *notMarked;
    // The mark's commit let go of the locks: taken again for the close.
    std::optional<PaymentResult> result = lockForPayment(receipt);
    if (!result)
        result = printAndClose(receipt, settings, session);
    // This clears the mark for every unprinted result: refusals, device failures, a Gone close and
    // a failed snapshot read.
    if (!result->printed) // nothing printed: the mark goes
        receipt::clearPrintMark(db_, transaction_, receipt.checkId, receipt::MarkKind::Sale, workstation_);
    return *result;
}

// A false answer from set means the row cannot be marked, so the transaction is rolled back and
// the payment is refused as ReceiptTaken. An fb::Error is rolled back and rethrown. Other
// exception types pass through without a rollback.
std::optional<PaymentResult> ReceiptPayment::markForPrint(const ReceiptToPay &receipt)
{
    try {
        if (!marks_.set(receipt.checkId, workstation_)) {
            quietly([this] { transaction_.rollbackRetaining(); });
            return refused(PaymentRefusal::ReceiptTaken);
        }
        transaction_.commitRetaining(); // other workstations see it before the register is asked
    } catch (const fb::Error &) {
        quietly([this] { transaction_.rollbackRetaining(); });
        throw;
    }
    return std::nullopt;
}

// Own lets the payment go on. Taken refuses it, and Gone closes at once without a number.
std::optional<PaymentResult> ReceiptPayment::lockForPayment(const ReceiptToPay &receipt)
{
    try {
        switch (locks_.lockOwnReceipt(receipt.checkId)) {
        case receipt::ReceiptOwner::Own: break;
        case receipt::ReceiptOwner::Gone: return close(receipt, QString(), false); // changes no row: reported so
        case receipt::ReceiptOwner::Taken: return refused(PaymentRefusal::ReceiptTaken);
        }
        // The stock lines too, so the close cannot wait after the print.
        receipterrors::retryConcurrent([&] { locks_.lockReceiptStock(receipt.checkId); });
    } catch (const fb::Error &error) {
        // StillBusy becomes RowBusy and a concurrent change becomes ReceiptTaken, each after a
        // rollback. Any other fb::Error is rethrown with the transaction as it stands.
        const bool busy = dynamic_cast<const receipterrors::StillBusy *>(&error) != nullptr;
        if (!busy && !receipterrors::isConcurrentChange(error))
            throw;
        quietly([this] { transaction_.rollbackRetaining(); });
        return busy ? refused(PaymentRefusal::RowBusy) : refused(PaymentRefusal::ReceiptTaken);
    }
    return std::nullopt;
}

PaymentResult ReceiptPayment::printAndClose(const ReceiptToPay &receipt, const ReceiptSettings &settings, receipt::RegisterSession &session)
{
    FiscalRegister &device = session.device();
    ReceiptSnapshot snapshot; // for the journal: the row may go with the connection
    try {
        // A read failure refuses as NotRead with the engine's message. Nothing has been printed
        // yet, so pay then clears the mark.
        snapshot = snapshots_.read(receipt.checkId);
    } catch (const fb::Error &error) {
        PaymentResult result = refused(PaymentRefusal::NotRead);
        result.error = error.message();
        return result;
    }
    int code = 0;
    QString numKKM;
    try {
        if (!session.open(QString::number(receipt.checkId)))
            return refused(PaymentRefusal::NotConnected);
        // Anything the driver throws from here to printCheck lands in the catch below as
        // DeviceThrew.
        device.cancelCheck();
        QStringList names;
        QList<double> prices, quantities;
        QList<int> departments;
        // The four lists run in parallel, one entry per line, with prices and quantities as
        // doubles. For example, 12345 kopecks gives 123.45 and 15000 ten-thousandths gives 1.5
        // packs. The department is always 1.
        for (const PaymentLine &line : receipt.lines) {
            names << line.name;
            prices << toRoubles(line.priceWithDiscount);
            quantities << toPacks(line.quantity);
            departments << 1;
        }
        const QStringList footer = receipt::receiptFooter(receipt.discountPercent, receipt.totals.discount(), receipt.user.name);
        device.startWork();
        const Kopecks sum = receipt.totals.afterDiscount;
        const Kopecks paid = receipt::amountPaid(receipt.payTypeId, receipt.cashText, sum);
        // The number before the print: a printed receipt is never closed without it.
        numKKM = device.kkmNumber();
        // A failed number read takes the register's error code, which skips the print and leads to
        // DeviceFailed.
        if (numberReadFailed(device, numKKM))
            code = device.errorCode();
        if (code == 0) {
            // The Started entry is written before printCheck, so a crash during the print leaves
            // an entry that recovery reports as Unconfirmed.
            journal_.write(journalEntry(PrintedJournal::State::Started, closeValues(receipt, numKKM), snapshot));
            code = device.printCheck(settings.kkmPassword, names, prices, quantities, departments, footer, toRoubles(sum), toRoubles(paid), receipt.payTypeId);
        }
    } catch (...) {
        journal_.clear();
        PaymentResult result;
        result.outcome = PaymentOutcome::DeviceThrew;
        result.error = receipt::driverErrorText(std::current_exception());
        return result;
    }
    // The journal entry is dropped. The code is read again from the device: if printCheck returned
    // 5 and the device now reports 0, the result is 5 with no text; if it reports 7, the result is
    // 7 with the device's text.
    if (code != 0) {
        journal_.clear();
        PaymentResult result;
        result.outcome = PaymentOutcome::DeviceFailed;
        int deviceCode = 0;
        quietly([&] { deviceCode = device.errorCode(); });
        // The code of the failed print; its text only when the device still reports that code.
        result.deviceCode = deviceCode != 0 ? deviceCode : code;
        if (deviceCode != 0)
            quietly([&] { result.deviceText = device.errorText(); });
        return result;
    }
    // From here the result is always printed true, whatever the close answers.
    receipt::passPaymentStep(PaymentStep::PrintConfirmed);
    // The Printed entry and the memo hold numKKM before the close, so a failed close or a crash
    // leaves enough to close later without printing again.
    journal_.write(journalEntry(PrintedJournal::State::Printed, closeValues(receipt, numKKM), snapshot));
    memo_.remember(receipt.checkId, numKKM);
    receipt::passPaymentStep(PaymentStep::JournalPrinted);
    PaymentResult result = close(receipt, numKKM, true);
    // endWork runs only after a successful close, and any error from it is swallowed.
    if (result.outcome == PaymentOutcome::Closed)
        quietly([&] { device.endWork(); });
    return result;
}

// Only Closed forgets the memo and clears the closed journal entry. NoRowChanged and Failed keep
// both, and a failure also carries its error and the lost-connection flag.
PaymentResult ReceiptPayment::close(const ReceiptToPay &receipt, const QString &numKKM, bool printed)
{
    PaymentResult result;
    result.printed = printed;
    result.numKKM = numKKM;
    const CloseResult closed = closer_.close(closeValues(receipt, numKKM));
    switch (closed.kind) {
    case CloseResult::Closed:
        result.outcome = PaymentOutcome::Closed;
        memo_.forget();
        journal_.clearClosed();
        break;
    case CloseResult::NoRowChanged: result.outcome = PaymentOutcome::CloseChangedNoRow; break;
    case CloseResult::Failed:
        result.outcome = PaymentOutcome::CloseFailed;
        result.error = closed.error;
        result.connectionLost = closed.connectionLost;
        break;
    }
    // This refreshes the memo, so the next pay takes the close-only path for this receipt.
    if (printed && result.outcome != PaymentOutcome::Closed)
        memo_.remember(receipt.checkId, numKKM); // the next payment only closes it
    return result;
}

// The sum is the total after discount, and the discount amount comes from the totals, not from the
// percent.
CloseValues ReceiptPayment::closeValues(const ReceiptToPay &receipt, const QString &numKKM) const
{
    CloseValues values;
    values.checkId = receipt.checkId;
    values.sum = receipt.totals.afterDiscount;
    values.positions = receipt.totals.positions;
    values.discountPercent = receipt.discountPercent;
    values.discount = receipt.totals.discount();
    values.userId = receipt.user.id;
    values.payType = receipt.payTypeId;
    values.numKKM = numKKM;
    return values;
}

// Stores the attachment's database so recovery can match the entry with sameDatabase.
PrintedJournal::Entry ReceiptPayment::journalEntry(PrintedJournal::State state, const CloseValues &values, const ReceiptSnapshot &snapshot) const
{
    return {state, db_.options().database, values, snapshot};
}

// Refused with None or Busy falls to the default and shows no text. DeviceFailed shows code and
// text when text exists. Otherwise it shows the code only when the code is above 0, so code 0
// without text shows nothing.
QString receipt::paymentResultText(const PaymentResult &result, int checkId)
{
    switch (result.outcome) {
    case PaymentOutcome::Closed: return {};
    case PaymentOutcome::CloseChangedNoRow: return receipt::noRowChangedText(checkId);
    case PaymentOutcome::CloseFailed: return result.error;
    case PaymentOutcome::Refused:
        switch (result.refusal) {
        case PaymentRefusal::NegativeBalance: return QStringLiteral("У Вас присутствует отрицательное количество в чеке");
        case PaymentRefusal::NotConnected: return QStringLiteral("Не могу подключитья к ККМ");
        case PaymentRefusal::NotRead: return QStringLiteral("Не удалось прочитать чек №%1: %2").arg(checkId).arg(result.error);
        case PaymentRefusal::ReceiptTaken: return receipt::receiptTakenText(checkId);
        case PaymentRefusal::RowBusy: return receipterrors::concurrentChangeText();
        default: return {};
        }
    case PaymentOutcome::DeviceFailed:
        if (!result.deviceText.isEmpty())
            return QStringLiteral("Чек не напечатан. Ошибка ККМ %1: %2").arg(result.deviceCode).arg(result.deviceText);
        // A driver that reports its own refusal (negative code, no text) has shown it already.
        return result.deviceCode > 0 ? QStringLiteral("Чек не напечатан. Ошибка ККМ %1").arg(result.deviceCode) : QString();
    case PaymentOutcome::DeviceThrew: return QStringLiteral("Чек не напечатан. Ошибка драйвера ККМ: %1").arg(result.error);
    }
    // Reached only for an outcome value outside the listed ones.
    return {};
}
