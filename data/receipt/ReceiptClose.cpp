/*
 * Closes a receipt row: it binds the close values into the update, records the payment steps, and
 * commits retaining the transaction context. ReceiptCloser prepares the statement and reads this
 * workstation once, then reuses both for later closes; closeReceipt makes a closer for one call.
 * When the first run raises an engine error, the shared transaction is ended and the statement
 * runs again in a fresh transaction. Failed is returned only when that second run fails too.
 */
#include "data/receipt/ReceiptClose.h"
#include "data/receipt/PaymentSteps.h"
#include "data/receipt/PrintMark.h"
#include "data/receipt/ReceiptDbErrors.h"
#include "data/receipt/ReceiptSql.h"
#include "platform/db/Attachment.h"
#include "platform/db/Decimal.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QScopeGuard>

namespace {

bool runClose(fb::Statement &close, fb::Transaction &transaction, const CloseValues &values, const receipt::Workstation &workstation)
{
    receipt::bindOwnMarks(close, receipt::OwnMarks::OfComputer, workstation);
    close.setParam(QStringLiteral("SUM_CHECK"), moneyParam(values.sum));
    close.setParam(QStringLiteral("POSITIONS_IN_CHECK"), values.positions);
    close.setParam(QStringLiteral("PROC_DISCOUNT_CHECK"), QVariant::fromValue(fb::Decimal::fromDouble(values.discountPercent, 2)));
    close.setParam(QStringLiteral("SUM_DISCOUNT_CHECK"), moneyParam(values.discount));
    close.setParam(QStringLiteral("USER_ID"), values.userId);
    close.setParam(QStringLiteral("TYPE_PAY"), values.payType);
    close.setParam(QStringLiteral("NUM_KKM"), values.numKKM);
    close.setParam(QStringLiteral("ID"), values.checkId);
    close.execute();
    // The count is read before the cursor closes; zero rows means the update's conditions matched
    // nothing, which is reported as NoRowChanged, not as an error.
    const bool changed = close.rowsAffected() > 0;
    close.close();
    // The steps mark the points between execute and commit and after the commit, so a step can
    // tell whether the update ran without being committed.
    receipt::passPaymentStep(PaymentStep::CloseExecuted);
    transaction.commitRetaining();
    receipt::passPaymentStep(PaymentStep::CloseCommitted);
    return changed;
}

} // namespace

CloseResult receipt::closeReceipt(fb::Attachment &db, fb::Transaction &transaction, const CloseValues &values)
{
    return ReceiptCloser(db, transaction).close(values);
}

ReceiptCloser::ReceiptCloser(fb::Attachment &db, fb::Transaction &transaction) : db_(db), transaction_(transaction) {}

ReceiptCloser::~ReceiptCloser() = default;

CloseResult ReceiptCloser::close(const CloseValues &values)
{
    // The statement is made only on the first close and is bound to transaction_; commitRetaining
    // keeps it prepared for the next one.
    if (!statement_)
        statement_ = std::make_unique<fb::Statement>(db_, transaction_, receiptsql::updateCheckData());
    if (!workstation_)
        workstation_ = receipt::thisWorkstation(db_.options().database);
    fb::Statement &statement = *statement_;
    // It is pointed at transaction_ on each call, whatever transaction it last used.
    statement.setTransaction(transaction_);
    bool changed = false;
    try {
        changed = runClose(statement, transaction_, values, *workstation_);
    } catch (const fb::Error &) {
        // Once more in a transaction of its own, so a printed receipt is not lost.
        try {
            // The shared transaction is committed, or rolled back when that fails, so whatever it
            // wrote or locked is ended before the same row is updated from another transaction.
            try {
                transaction_.commitRetaining();
            } catch (const fb::Error &) {
                transaction_.rollback();
            }
            fb::Transaction fresh(db_);
            statement.setTransaction(fresh);
            // The guard restores transaction_ on every exit, including a throw from runClose or
            // commit, so the statement never keeps the destroyed fresh transaction.
            const auto back = qScopeGuard([&] { statement.setTransaction(transaction_); });
            changed = runClose(statement, fresh, values, *workstation_);
            fresh.commit();
        } catch (const fb::Error &error) {
            // Only the second failure reaches the caller, with the engine's text and whether the
            // connection is lost.
            return {CloseResult::Failed, error.message(), receipterrors::isConnectionLost(error)};
        }
    }
    // Either run can end here; NoRowChanged means the run that completed matched no row.
    return {changed ? CloseResult::Closed : CloseResult::NoRowChanged, {}};
}
