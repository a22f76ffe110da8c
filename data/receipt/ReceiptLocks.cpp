/*
 * Takes the row locks and reads that a receipt write needs, inside the caller's transaction.
 * ReceiptLocker prepares each statement on first use and keeps it in its own slot; each free
 * function makes a one-off locker. lockOwnReceipt confirms the receipt is still this connection's
 * and locks it, and lockReceiptStock locks the stock lines its lines reserve, in key order. After
 * a write has reserved stock, cappedByStock reads the free balance again and either keeps the new
 * quantity, narrows it, or throws NoFreeStock.
 */
#include "data/receipt/ReceiptLocks.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QScopeGuard>

namespace receipt {

namespace {

// A row comes back only for an open receipt of this connection. The lock lasts until the
// transaction ends; no row means the receipt is not ours, for whatever reason.
const char *const kLockOwnReceipt = R"(select ID from TBL_CHECK
where ID = :ID and STATE_CHECK = 1 and CONNECTION_ID = current_connection with lock)";

// The value is 1 only for an open receipt of this connection and 0 for any other existing receipt;
// the null case below is read as Gone.
const char *const kReceiptOwner = R"(select iif(STATE_CHECK = 1 and CONNECTION_ID = current_connection, 1, 0)
from TBL_CHECK where ID = :ID)";

// Each stock line by its key, in the order of the keys (as every payment locks them),
// through the receipt's lines: the stock lines are never walked.
const char *const kLockReceiptStock = R"(execute block (CHECK_ID integer = :ID) returns (ID integer) as
declare STOCK_LINE integer;
begin
  for select PRIHOD_DOC_TOVAR from TBL_CHECK_LINES where CHECK_ID = :CHECK_ID order by PRIHOD_DOC_TOVAR
    into :STOCK_LINE do
  begin
    ID = null;
    select ID from TBL_PRIHOD_DOC_LINES where ID = :STOCK_LINE with lock into :ID;
    if (ID is not null) then
      suspend;
  end
end)";

// An empty FASOVKA is read below as 1.
const char *const kStockLine = "select QNT_BALANCE, FASOVKA from TBL_PRIHOD_DOC_LINES where ID = :ID";

}

ReceiptOwner receiptOwner(fb::Attachment &db, fb::Transaction &transaction, int checkId) { return ReceiptLocker(db, transaction).receiptOwner(checkId); }

ReceiptOwner lockOwnReceipt(fb::Attachment &db, fb::Transaction &transaction, int checkId) { return ReceiptLocker(db, transaction).lockOwnReceipt(checkId); }

void lockReceiptStock(fb::Attachment &db, fb::Transaction &transaction, int checkId) { ReceiptLocker(db, transaction).lockReceiptStock(checkId); }

StockLine stockLine(fb::Attachment &db, fb::Transaction &transaction, int stockLineId) { return ReceiptLocker(db, transaction).stockLine(stockLineId); }

LineQuantity cappedByStock(fb::Attachment &db, fb::Transaction &transaction, int stockLineId, const LineQuantity &before, const LineQuantity &after,
                           Qty requested)
{
    return ReceiptLocker(db, transaction).cappedByStock(stockLineId, before, after, requested);
}

ReceiptLocker::ReceiptLocker(fb::Attachment &db, fb::Transaction &transaction) : db_(db), transaction_(transaction) {}

ReceiptLocker::~ReceiptLocker() = default;

// The SQL is used only when the slot is empty, so each slot must always be given the same text.
fb::Statement &ReceiptLocker::statement(std::unique_ptr<fb::Statement> &kept, const char *sql)
{
    if (!kept)
        kept = std::make_unique<fb::Statement>(db_, transaction_, QString::fromUtf8(sql));
    return *kept;
}

ReceiptOwner ReceiptLocker::receiptOwner(int checkId)
{
    fb::Statement &owner = statement(owner_, kReceiptOwner);
    owner.setParam(QStringLiteral("ID"), checkId);
    const QVariant own = owner.executeScalar();
    if (own.isNull())
        return ReceiptOwner::Gone;
    // Any value other than 1 means the receipt exists but is not this connection's.
    return own.toInt() == 1 ? ReceiptOwner::Own : ReceiptOwner::Taken;
}

ReceiptOwner ReceiptLocker::lockOwnReceipt(int checkId)
{
    {
        fb::Statement &lock = statement(lockOwn_, kLockOwnReceipt);
        lock.setParam(QStringLiteral("ID"), checkId);
        lock.execute();
        // The guard closes the cursor on every return, so the kept statement can be run again.
        const auto done = qScopeGuard([&] { lock.close(); });
        if (lock.next())
            return ReceiptOwner::Own;
    }
    // After a failed lock, the unlocked read tells Gone from Taken. Own is never returned from
    // here, so Own from this method always means the lock is held.
    const ReceiptOwner owner = receiptOwner(checkId);
    return owner == ReceiptOwner::Own ? ReceiptOwner::Taken : owner; // changed since the lock looked
}

void ReceiptLocker::lockReceiptStock(int checkId)
{
    fb::Statement &lock = statement(lockStock_, kLockReceiptStock);
    lock.setParam(QStringLiteral("ID"), checkId);
    lock.execute();
    const auto done = qScopeGuard([&] { lock.close(); });
    // The block runs as its rows are fetched, so every row is read to take every lock; the ids
    // themselves are dropped.
    while (lock.next()) {}
}

StockLine ReceiptLocker::stockLine(int stockLineId)
{
    fb::Statement &read = statement(stockLine_, kStockLine);
    read.setParam(QStringLiteral("ID"), stockLineId);
    read.execute();
    const auto done = qScopeGuard([&] { read.close(); });
    StockLine stock;
    // With no row, the defaults stay: a free balance of 0 and a pack of 1.
    if (read.next()) {
        stock.freeBalance = qtyOf(read.value(0));
        stock.unitsPerPack = read.value(1).isNull() ? 1 : read.value(1).toInt();
    }
    return stock;
}

LineQuantity ReceiptLocker::cappedByStock(int stockLineId, const LineQuantity &before, const LineQuantity &after, Qty requested)
{
    return receipt::cappedByStock(stockLine(stockLineId).freeBalance, before, after, requested);
}

LineQuantity cappedByStock(Qty freeNow, const LineQuantity &before, const LineQuantity &after, Qty requested)
{
    // A balance of zero or more means the reservation fit, so after stands as it is.
    if (freeNow >= 0)
        return after;
    // The balance before this write's increase is freeNow plus what the write added. For before 1,
    // after 4 and freeNow -1, that gives 2, so a request of 4 is capped at 3.
    const auto capped = applyQuantityRule(before, requested, freeNow + after.packs - before.packs);
    // A refused result, or one equal to before, adds nothing, so the whole write is refused.
    if (!capped || (capped->packs == before.packs && capped->units == before.units))
        throw NoFreeStock();
    return *capped;
}

QString noFreeBalanceText() { return QStringLiteral("Свободного остатка товара нет: его уже зарезервировали. Товар в чек не добавлен."); }

// The receipt number takes the place of %1.
QString receiptTakenText(int checkId)
{
    return QStringLiteral("Чек № %1 изменен на другом рабочем месте: его забрали в чек, отложили или продали. "
                          "Экран чека обновлен.")
        .arg(checkId);
}

}
