#include "ReceiptClose.h"
#include "PaymentSteps.h"
#include "ReceiptSql.h"
#include "platform/db/Decimal.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace {

bool runClose(fb::Attachment &db, fb::Transaction &transaction, const CloseValues &values)
{
    fb::Statement close(db, transaction, QString::fromUtf8(receipt_sql::kUpdateCheckData));
    close.setParam(QStringLiteral("SUM_CHECK"), moneyParam(values.sum));
    close.setParam(QStringLiteral("POSITIONS_IN_CHECK"), values.positions);
    close.setParam(QStringLiteral("PROC_DISCOUNT_CHECK"),
                   QVariant::fromValue(fb::Decimal::fromDouble(values.discountPercent, 2)));
    close.setParam(QStringLiteral("SUM_DISCOUNT_CHECK"), moneyParam(values.discount));
    close.setParam(QStringLiteral("USER_ID"), values.userId);
    close.setParam(QStringLiteral("TYPE_PAY"), values.payType);
    close.setParam(QStringLiteral("NUM_KKM"), values.numKKM);
    close.setParam(QStringLiteral("ID"), values.checkId);
    close.execute();
    const bool changed = close.rowsAffected() > 0;
    close.close();
    receipt::passPaymentStep(PaymentStep::CloseExecuted);
    transaction.commitRetaining();
    receipt::passPaymentStep(PaymentStep::CloseCommitted);
    return changed;
}

} // namespace

CloseResult receipt::closeReceipt(fb::Attachment &db, fb::Transaction &transaction, const CloseValues &values)
{
    bool changed = false;
    try {
        changed = runClose(db, transaction, values);
    } catch (const fb::Error &) {
        // Once more in a transaction of its own, so a printed receipt is not lost.
        try {
            try {
                transaction.commitRetaining();
            } catch (const fb::Error &) {
                transaction.rollback();
            }
            fb::Transaction fresh(db);
            changed = runClose(db, fresh, values);
            fresh.commit();
        } catch (const fb::Error &error) {
            return {CloseResult::Failed, error.message()};
        }
    }
    return {changed ? CloseResult::Closed : CloseResult::NoRowChanged, {}};
}
