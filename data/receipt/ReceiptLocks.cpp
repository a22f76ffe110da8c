#include "ReceiptLocks.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace receipt {

namespace {

const char *const kLockOwnReceipt = R"(select ID from TBL_CHECK
where ID = :ID and STATE_CHECK = 1 and CONNECTION_ID = current_connection with lock)";

const char *const kReceiptOwner = R"(select iif(STATE_CHECK = 1 and CONNECTION_ID = current_connection, 1, 0)
from TBL_CHECK where ID = :ID)";

const char *const kLockReceiptStock = R"(select ID from TBL_PRIHOD_DOC_LINES
where ID in (select PRIHOD_DOC_TOVAR from TBL_CHECK_LINES where CHECK_ID = :ID) with lock)";

const char *const kStockLine = "select QNT_BALANCE, FASOVKA from TBL_PRIHOD_DOC_LINES where ID = :ID";

}

ReceiptOwner receiptOwner(fb::Attachment &db, fb::Transaction &transaction, int checkId)
{
    fb::Statement owner(db, transaction, QString::fromUtf8(kReceiptOwner));
    owner.setParam(QStringLiteral("ID"), checkId);
    const QVariant own = owner.executeScalar();
    if (own.isNull())
        return ReceiptOwner::Gone;
    return own.toInt() == 1 ? ReceiptOwner::Own : ReceiptOwner::Taken;
}

ReceiptOwner lockOwnReceipt(fb::Attachment &db, fb::Transaction &transaction, int checkId)
{
    {
        fb::Statement lock(db, transaction, QString::fromUtf8(kLockOwnReceipt));
        lock.setParam(QStringLiteral("ID"), checkId);
        lock.execute();
        if (lock.next())
            return ReceiptOwner::Own;
    }
    const ReceiptOwner owner = receiptOwner(db, transaction, checkId);
    return owner == ReceiptOwner::Own ? ReceiptOwner::Taken : owner; // changed since the lock looked
}

void lockReceiptStock(fb::Attachment &db, fb::Transaction &transaction, int checkId)
{
    fb::Statement lock(db, transaction, QString::fromUtf8(kLockReceiptStock));
    lock.setParam(QStringLiteral("ID"), checkId);
    lock.execute();
    while (lock.next()) {
    }
}

StockLine stockLine(fb::Attachment &db, fb::Transaction &transaction, int stockLineId)
{
    fb::Statement read(db, transaction, QString::fromUtf8(kStockLine));
    read.setParam(QStringLiteral("ID"), stockLineId);
    read.execute();
    StockLine stock;
    if (read.next()) {
        stock.freeBalance = qtyOf(read.value(0));
        stock.unitsPerPack = read.value(1).isNull() ? 1 : read.value(1).toInt();
    }
    return stock;
}

LineQuantity cappedByStock(fb::Attachment &db, fb::Transaction &transaction, int stockLineId,
                           const LineQuantity &before, const LineQuantity &after, Qty requested)
{
    return cappedByStock(stockLine(db, transaction, stockLineId).freeBalance, before, after, requested);
}

LineQuantity cappedByStock(Qty freeNow, const LineQuantity &before, const LineQuantity &after, Qty requested)
{
    if (freeNow >= 0)
        return after;
    const auto capped = applyQuantityRule(before, requested, freeNow + after.packs - before.packs);
    if (!capped || (capped->packs == before.packs && capped->units == before.units))
        throw NoFreeStock();
    return *capped;
}

QString noFreeBalanceText()
{
    return QStringLiteral("Свободного остатка товара нет: его уже зарезервировали. Товар в чек не добавлен.");
}

QString receiptTakenText(int checkId)
{
    return QStringLiteral("Чек № %1 изменен на другом рабочем месте: его забрали в чек, отложили или продали. "
                          "Экран чека обновлен.")
        .arg(checkId);
}

}
