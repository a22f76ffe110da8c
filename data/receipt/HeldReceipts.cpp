/*
 * Sets receipts aside and brings them back, and supplies the SQL for the held-receipt list and its
 * lines. holdReceipt and recallReceipt each run one guarded update through executeOnce.
 * executeOnce opens a transaction of its own with the lock timeout, retries concurrent-update
 * conflicts and commits, so other workstations see the change at once. A row still busy after the
 * retries counts as unchanged. The message texts and heldCountPicture serve the screen.
 */
#include "data/receipt/HeldReceipts.h"

#include "data/receipt/PrintMark.h"
#include "data/receipt/ReceiptDbErrors.h"
#include "data/receipt/ReceiptLocks.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace heldreceipts {

namespace {

// The filter that skips receipts marked by other instances is built into the text once, at static
// initialisation, and kept as UTF-8 bytes so kReservedDocs can point into them.
const QByteArray kReservedDocsText = QStringLiteral(R"(select C.ID, C.DT_CHECK, C.SUM_CHECK, C.POSITIONS_IN_CHECK, C.PROC_DISCOUNT_CHECK,
  C.SUM_DISCOUNT_CHECK, C.USER_ID, C.STATE_CHECK, C.DT_OPENED, C.DT_RESERVATION, C.DT_CLOSED,
  C.TYPE_PAY, C.CONNECTION_ID, C.NUM_KKM, C.DT_DELETED,
  C.SUM_CHECK - coalesce(C.SUM_DISCOUNT_CHECK, 0) as SUM_WITH_DISCOUNT,
  U.NAME_USER, P.USE_KKM
from TBL_CHECK C
  left join TBL_USERS U on U.ID = C.USER_ID
  left join TBL_TYPES_PAY P on P.ID = C.TYPE_PAY
where C.STATE_CHECK <= 2 and C.ID <> :CUR_CHECK and C.POSITIONS_IN_CHECK > 0
  and %1
order by C.ID)")
                                         .arg(receipt::notMarkedByOthersSql(receipt::OwnMarks::OfInstance, QStringLiteral("C.")))
                                         .toUtf8();

} // namespace

// Points into the byte array above, so that array must stay alive and unchanged for as long as the
// pointer is used.
const char *const kReservedDocs = kReservedDocsText.constData();

const char *const kReservedTovars = R"(select L.ID, L.CHECK_ID, L.PRIHOD_DOC_TOVAR, T.TRADE_NAME, F.FABR_NAME,
  L.QNT_SALE, L.PRICE_SALE,
  cast(L.QNT_SALE * L.PRICE_SALE as numeric(15,2)) as SUM_LINE,
  L.DISCOUNT_PROC, L.DISCOUNT_SUM, L.PRICE_WITH_DISCOUNT,
  cast(L.QNT_SALE * L.PRICE_WITH_DISCOUNT as numeric(15,2)) as SUM_WITH_DISCOUNT
from TBL_CHECK_LINES L
  join TBL_PRIHOD_DOC_LINES P on P.ID = L.PRIHOD_DOC_TOVAR
  left join TBL_TRADE_NAME T on T.SERVER_ID = P.TRADE_NAME_ID
  left join TBL_FABR_NAME F on F.SERVER_ID = P.FABR_NAME_ID
where L.CHECK_ID = :ID)";

namespace {

// One statement in a transaction of its own, committed; the rows it changed, none
// while another workstation holds the row (it is being paid or changed there).
qint64 executeOnce(fb::Attachment &db, const char *sql, int checkId)
{
    // Lock waits in this transaction last at most kLockTimeoutSeconds.
    fb::Transaction tr(db, {false, receipterrors::kLockTimeoutSeconds});
    fb::Statement statement(db, tr, QString::fromUtf8(sql));
    statement.setParam(QStringLiteral("ID"), checkId);
    try {
        receipterrors::retryConcurrent([&statement] { statement.execute(); });
    } catch (const receipterrors::StillBusy &) {
        return 0;
    }
    // The count is taken from the statement that just ran, before the commit.
    const qint64 changed = statement.rowsAffected();
    tr.commit();
    return changed;
}

}

bool holdReceipt(fb::Attachment &db, int checkId)
{
    // A receipt id of 0 or below means there is nothing to hold, and the database is not touched.
    if (checkId <= 0)
        return false;
    // The update only matches a receipt that is still open (state 1) and still on this connection,
    // so a receipt closed or taken meanwhile changes no row and the hold reports false.
    return executeOnce(db,
                       "update TBL_CHECK set STATE_CHECK = 2 where ID = :ID and STATE_CHECK = 1 "
                       "and CONNECTION_ID = current_connection",
                       checkId)
           > 0;
}

bool recallReceipt(fb::Attachment &db, int checkId)
{
    if (checkId <= 0)
        return false;
    // A held or already open receipt is taken back only while no workstation has put a print mark
    // on it; the update does not check which connection the row names.
    return executeOnce(db,
                       "update TBL_CHECK set STATE_CHECK = 1 where ID = :ID and STATE_CHECK in (1, 2) "
                       "and PRINT_MARK is null",
                       checkId)
           > 0;
}

QString holdFailedText(int checkId) { return QStringLiteral("Чек № %1 не удалось отложить: его нет в базе данных. Чек остается на экране.").arg(checkId); }

QString recallRefusedText(int checkId)
{
    return QStringLiteral("Чек № %1 уже не отложен: его продали или забрали на другом рабочем месте. "
                          "Список отложенных чеков обновлен.")
        .arg(checkId);
}

int heldCountPicture(int count)
{
    // For example, 1 gives picture 0, 9 gives 8, 10 and 25 both give 9, and 0 gives -1.
    if (count <= 0)
        return -1;
    return count >= 10 ? 9 : count - 1;
}

}
