/*
 * Refunds a closed receipt through the fiscal register, then sets its row to returned. run locks
 * and checks the row, marks it for this workstation and commits the mark, prints the return
 * through a register session, and stores state 4, retrying once in a fresh transaction. The
 * journal gets an entry before the print and another after it, and refunded_ remembers a printed
 * return, so a run after a failed store skips the print and only stores the state. A failure
 * before the print clears the mark again, and a failed print also clears the journal entry.
 */
#include "data/receipt/ReceiptReturn.h"
#include "data/receipt/PaymentSteps.h"
#include "data/receipt/ReceiptNumbers.h"
#include "data/receipt/RegisterSession.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/sys/LongTaskGuard.h"

#include <exception>
#include <optional>

namespace {

// Runs call and swallows any exception, so a failing rollback or endWork cannot replace the result
// already chosen.
template <class F>
void quietly(F &&call)
{
    try {
        call();
    } catch (...) {}
}

// A result of the given kind and message; deviceCode stays 0, and only print sets it, for
// DeviceFailed.
ReturnResult resultOf(ReturnResult::Kind kind, QString error = {})
{
    ReturnResult result;
    result.kind = kind;
    result.error = std::move(error);
    return result;
}

} // namespace

// The columns of the locked row that the checks and the print use; numKKM is empty when the
// receipt was sold without the register.
struct ReceiptReturn::LockedReceipt
{
    int state = 0;
    Kopecks sum = 0;
    int payType = 0;
    QString numKKM;
    receipt::PrintMark mark;
};

std::optional<ReceiptReturn::LockedReceipt> ReceiptReturn::lockReceipt(fb::Transaction &tr, int checkId)
{
    fb::Statement select(db_, tr,
                         QStringLiteral("select STATE_CHECK, SUM_CHECK, TYPE_PAY, NUM_KKM, PRINT_MARK, PRINT_COMPUTER, "
                                        "PRINT_INSTANCE from TBL_CHECK where ID = :ID with lock"));
    select.setParam(QStringLiteral("ID"), checkId);
    select.execute();
    std::optional<LockedReceipt> row;
    if (select.next()) {
        // A null PRINT_MARK reads as 0; 1 is a sale mark, 2 is a return mark, and any other value
        // means no mark.
        const int mark = select.value(4).isNull() ? 0 : select.value(4).toInt();
        row = LockedReceipt{select.value(0).toInt(), kopecksOf(select.value(1)), select.value(2).toInt(), select.value(3).toString().trimmed(),
                            receipt::PrintMark{mark == 1   ? receipt::MarkKind::Sale
                                               : mark == 2 ? receipt::MarkKind::Return
                                                           : receipt::MarkKind::None,
                                               select.value(5).toString().trimmed(), select.value(6).toString().trimmed()}};
    }
    select.close();
    // Empty when no row has the id; errors of the select or its lock reach the caller, which
    // retries once.
    return row;
}

bool receipt::storeReturned(fb::Attachment &db, fb::Transaction &transaction, int checkId)
{
    // Only a row still in state 3 and not marked by another computer changes, and the same update
    // clears its mark while setting state 4.
    fb::Statement update(db, transaction,
                         QStringLiteral("update TBL_CHECK set STATE_CHECK = 4, PRINT_MARK = null where ID = :ID and STATE_CHECK = 3 and %1")
                             .arg(receipt::notMarkedByOthersSql(receipt::OwnMarks::OfComputer)));
    update.setParam(QStringLiteral("ID"), checkId);
    receipt::bindOwnMarks(update, receipt::OwnMarks::OfComputer, receipt::thisWorkstation(db.options().database));
    update.execute();
    // Zero rows means the row left state 3 or another computer marked it; the transaction is still
    // committed.
    const bool changed = update.rowsAffected() > 0;
    update.close();
    receipt::passPaymentStep(PaymentStep::ReturnStored);
    transaction.commit();
    receipt::passPaymentStep(PaymentStep::ReturnCommitted);
    return changed;
}

// Holds this database and the receipt's id, sum, pay type and register number; print writes one
// Started entry and one Printed entry with the same values.
PrintedJournal::Entry ReceiptReturn::journalEntry(PrintedJournal::State state, int checkId, Kopecks sum, int payType, const QString &numKKM) const
{
    PrintedJournal::Entry entry;
    entry.state = state;
    entry.database = db_.options().database;
    entry.close.checkId = checkId;
    entry.close.sum = sum;
    entry.close.payType = payType;
    entry.close.numKKM = numKKM;
    return entry;
}

ReturnResult ReceiptReturn::run(int checkId, const ReceiptSettings &settings, const FiscalRegisterFactory &registers)
{
    if (!settings.useKKM)
        return resultOf(ReturnResult::RegisterOff);
    // Busy when another long task holds the guard; it stays held until run returns, through both
    // the print and the store.
    const LongTaskGuard guard;
    if (!guard.acquired())
        return resultOf(ReturnResult::Busy);

    fb::Transaction tr(db_); // rolled back when the return ends before its commit
    std::optional<LockedReceipt> receipt;
    try {
        receipt = lockReceipt(tr, checkId);
    } catch (const fb::Error &) {
        // Another workstation changed the row while we waited for its lock: read it afresh.
        quietly([&] { tr.rollback(); });
        // The second read runs after the rollback; a second error ends the return with ReadFailed
        // before anything is marked or printed.
        try {
            receipt = lockReceipt(tr, checkId);
        } catch (const fb::Error &again) {
            return resultOf(ReturnResult::ReadFailed, again.message());
        }
    }
    // If the row is gone or no longer closed while refunded_ still remembers its print, the state
    // was stored elsewhere, so the memo and the journal are dropped.
    if (!receipt || receipt->state != 3) {
        if (refunded_.printedNumber(checkId)) {
            refunded_.forget(); // stored meanwhile
            journal_.clear();
        }
        return resultOf(ReturnResult::NotClosed);
    }
    if (receipt->numKKM.isEmpty())
        return resultOf(ReturnResult::NoRegisterNumber);
    workstation_ = receipt::thisWorkstation(db_.options().database);
    // A mark of this workstation, left by an earlier run here, does not stop the return.
    if (receipt->mark.marked() && !receipt->mark.isOf(workstation_))
        return resultOf(ReturnResult::MarkedElsewhere, receipt::markedReceiptText(checkId, receipt->mark));

    // Disconnected after the state is stored, or when the return ends before.
    std::optional<receipt::RegisterSession> session;
    // A print remembered in refunded_ is not repeated: the run goes straight to storing state 4,
    // with no mark, no session and no endWork.
    if (!refunded_.printedNumber(checkId)) {
        if (const std::optional<ReturnResult> notMarked = markForReturn(tr, checkId))
            return *notMarked;
        session.emplace(settings, registers);
        if (const std::optional<ReturnResult> failed = print(*session, checkId, *receipt, settings.kkmPassword)) {
            // The mark is cleared only when nothing was printed, so another workstation can then
            // return the receipt.
            unmark(tr, checkId);
            return *failed;
        }
    }

    ReturnResult result = resultOf(ReturnResult::Returned);
    bool stored = false;
    try {
        // A print, new or remembered, exists at this point, so on failure refunded_ and journal_
        // stay as they are for the next run.
        stored = receipt::storeReturned(db_, tr, checkId);
    } catch (const fb::Error &first) {
        quietly([&] { tr.rollback(); }); // its lock would hold the second try
        try {
            // A fresh transaction, because tr was rolled back; storeReturned commits it itself.
            fb::Transaction again(db_);
            stored = receipt::storeReturned(db_, again, checkId);
        } catch (const fb::Error &error) {
            result = resultOf(ReturnResult::StateNotStored, error.message());
        }
    }
    if (!stored && result.kind == ReturnResult::Returned) // the row changed elsewhere meanwhile
        result = resultOf(ReturnResult::StateNotStored, receipt::rowNotChangedText(db_, checkId));
    // The memo and the journal are dropped only once state 4 is committed; endWork runs only when
    // this run opened a session.
    if (result.kind == ReturnResult::Returned) {
        refunded_.forget();
        journal_.clear();
        if (session)
            quietly([&] { session->device().endWork(); });
    }
    return result;
}

std::optional<ReturnResult> ReceiptReturn::markForReturn(fb::Transaction &tr, int checkId)
{
    try {
        // False means another workstation holds a mark or the row is no longer closed;
        // markedElsewhereText tells the two apart, and an empty text means not closed.
        if (!receipt::setPrintMark(db_, tr, checkId, receipt::MarkKind::Return, workstation_)) {
            tr.rollbackRetaining();
            const QString marked = receipt::markedElsewhereText(db_, checkId);
            return marked.isEmpty() ? resultOf(ReturnResult::NotClosed) : resultOf(ReturnResult::MarkedElsewhere, marked);
        }
        tr.commitRetaining(); // other workstations see it before the register is asked
        // The row is read and locked again after the commit, and a row that left state 3 meanwhile
        // clears the mark and ends with NotClosed.
        const std::optional<LockedReceipt> again = lockReceipt(tr, checkId);
        if (!again || again->state != 3) {
            unmark(tr, checkId);
            return resultOf(ReturnResult::NotClosed);
        }
    } catch (const fb::Error &error) {
        // On a read or lock error the uncommitted work is dropped and the mark is cleared before
        // ReadFailed.
        quietly([&] { tr.rollbackRetaining(); });
        unmark(tr, checkId);
        return resultOf(ReturnResult::ReadFailed, error.message());
    }
    // No result: the mark is committed and the row is locked in state 3, so the print may go on.
    return std::nullopt;
}

// Passes the Return kind and this workstation, the same pair that markForReturn sets.
void ReceiptReturn::unmark(fb::Transaction &tr, int checkId) { receipt::clearPrintMark(db_, tr, checkId, receipt::MarkKind::Return, workstation_); }

std::optional<ReturnResult> ReceiptReturn::print(receipt::RegisterSession &session, int checkId, const LockedReceipt &receipt, const QString &password)
{
    // NotConnected covers both a session with no register and one that does not open; run then
    // clears the mark.
    if (!session.hasRegister())
        return resultOf(ReturnResult::NotConnected);
    int code = 0;
    try {
        if (!session.open(QString::number(checkId)))
            return resultOf(ReturnResult::NotConnected);
        session->startWork();
        const double sum = toRoubles(receipt.sum);
        // The Started entry goes in before the print, so a crash during the print leaves a record
        // of a return that may have printed.
        journal_.write(journalEntry(PrintedJournal::State::Started, checkId, receipt.sum, receipt.payType, receipt.numKKM));
        // The whole sum is passed both as the single line's price, at quantity 1.0, and as the
        // total, so the return's one line covers the entire receipt.
        code = session->printReturnCheck(password, {QStringLiteral("Возврат по чеку №%1").arg(checkId)}, {sum}, {1.0}, {1}, sum, receipt.payType);
    } catch (...) {
        // Any exception, not only fb::Error, ends as DeviceThrew, and the Started entry is cleared
        // because no print is confirmed.
        const QString text = receipt::driverErrorText(std::current_exception());
        journal_.clear();
        return resultOf(ReturnResult::DeviceThrew, text);
    }
    // A nonzero code is the register's refusal; it is kept in deviceCode, and returnResultText
    // shows no text for it.
    if (code != 0) {
        journal_.clear();
        ReturnResult result = resultOf(ReturnResult::DeviceFailed);
        result.deviceCode = code;
        return result;
    }
    receipt::passPaymentStep(PaymentStep::ReturnPrinted);
    // After a successful print the journal entry becomes Printed and refunded_ remembers the
    // receipt with its register number, so run does not print it again.
    journal_.write(journalEntry(PrintedJournal::State::Printed, checkId, receipt.sum, receipt.payType, receipt.numKKM));
    refunded_.remember(checkId, receipt.numKKM);
    receipt::passPaymentStep(PaymentStep::ReturnJournalPrinted);
    return std::nullopt;
}

QString returnResultText(const ReturnResult &result, int checkId)
{
    // Returned, NotConnected, Busy and DeviceFailed fall through to an empty text, while
    // MarkedElsewhere shows the message built when the mark was found.
    switch (result.kind) {
    case ReturnResult::RegisterOff: return QStringLiteral("Для операции возврата требуется включенная ККМ");
    case ReturnResult::NotClosed: return QStringLiteral("Чек №%1 уже возвращен или удален.").arg(checkId);
    case ReturnResult::NoRegisterNumber:
        return QStringLiteral("Чек №%1 не пробит на ККМ, возврат через ККМ не нужен. Такой документ можно удалить.").arg(checkId);
    case ReturnResult::StateNotStored:
        return QStringLiteral("Возврат по чеку №%1 напечатан, но состояние чека не сохранено: %2\n"
                              "Повторите возврат: чек повторно не печатается.")
            .arg(checkId)
            .arg(result.error);
    case ReturnResult::ReadFailed: return QStringLiteral("Не удалось прочитать чек №%1: %2").arg(checkId).arg(result.error);
    case ReturnResult::DeviceThrew: return QStringLiteral("Возврат не напечатан. Ошибка драйвера ККМ: %1").arg(result.error);
    case ReturnResult::MarkedElsewhere: return result.error;
    case ReturnResult::Returned:
    case ReturnResult::NotConnected:
    case ReturnResult::Busy:
    case ReturnResult::DeviceFailed: break;
    }
    return {};
}

// The sum is given in kopecks and shown through formatMoney.
QString returnQuestionText(int checkId, Kopecks sum) { return QStringLiteral("Выполнить возврат чека №%1 на сумму %2?").arg(checkId).arg(formatMoney(sum)); }
