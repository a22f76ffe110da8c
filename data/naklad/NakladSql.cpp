#include "data/naklad/NakladSql.h"

namespace nakladsql {

const char *const kHeader = R"(select ID, ID as NUM_DOC, DT_CHECK, SUM_CHECK, POSITIONS_IN_CHECK,
  PROC_DISCOUNT_CHECK, SUM_DISCOUNT_CHECK, USER_ID, STATE_CHECK, DT_OPENED, DT_RESERVATION, DT_CLOSED,
  TYPE_PAY, CONNECTION_ID, NUM_KKM, DT_DELETED, CLIENT_ID
from TBL_CHECK where ID = :ID)";

// Only the client, and only while the document is open or held: writing the whole
// header back would undo a state set since it was read.
const char *const kSetClient = "update TBL_CHECK set CLIENT_ID = :CLIENT_ID where ID = :ID and STATE_CHECK in (1, 2) and PRINT_MARK is null";

// The date makes the shipped goods count as gone for every later recount and
// puts the document where closed documents are counted.
const char *const kSave = R"(update TBL_CHECK set STATE_CHECK = 3, TYPE_PAY = :TYPE_PAY,
  DT_CHECK = coalesce(DT_CHECK, current_timestamp)
where ID = :ID and STATE_CHECK in (1, 2) and PRINT_MARK is null)";

const char *const kReserve = "update TBL_CHECK set STATE_CHECK = 2 where ID = :ID and STATE_CHECK in (1, 2) and PRINT_MARK is null";

// The totals as the receipt writes them: each line's sums rounded to kopecks,
// read from the stored lines, never from a screen's copy.
const char *const kWriteTotals = R"(update TBL_CHECK C set
  C.SUM_CHECK = coalesce((select sum(cast(L.QNT_SALE * L.PRICE_SALE as numeric(15,2)))
    from TBL_CHECK_LINES L where L.CHECK_ID = C.ID), 0),
  C.POSITIONS_IN_CHECK = (select count(*) from TBL_CHECK_LINES L where L.CHECK_ID = C.ID),
  C.SUM_DISCOUNT_CHECK = coalesce((select sum(cast(L.QNT_SALE * L.PRICE_SALE as numeric(15,2))
    - cast(L.QNT_SALE * L.PRICE_WITH_DISCOUNT as numeric(15,2)))
    from TBL_CHECK_LINES L where L.CHECK_ID = C.ID), 0)
where C.ID = :ID and C.STATE_CHECK in (1, 2) and C.PRINT_MARK is null)";

const char *const kLineQuantity = R"(select L.QNT_SALE, L.FASOVKA, L.QNT_FASOVKA, P.QNT_BALANCE
from TBL_CHECK_LINES L
  join TBL_CHECK C on C.ID = L.CHECK_ID and C.STATE_CHECK in (1, 2)
  join TBL_PRIHOD_DOC_LINES P on P.ID = L.PRIHOD_DOC_TOVAR
where L.ID = :ID)";

const char *const kLineOfStock = "select ID from TBL_CHECK_LINES where CHECK_ID = :CHECK_ID and PRIHOD_DOC_TOVAR = :PRIHOD_DOC_TOVAR";

// Only a line still as it was read, of an open or held document, and no more
// than what is free now.
const char *const kSetQuantity = R"(update TBL_CHECK_LINES L set L.QNT_SALE = :QNT_SALE, L.QNT_FASOVKA = :QNT_FASOVKA
where L.ID = :ID and L.QNT_SALE = :OLD_QNT_SALE
  and exists (select 1 from TBL_CHECK C where C.ID = L.CHECK_ID and C.STATE_CHECK in (1, 2))
  and (cast(:GROWTH as numeric(15,4)) <= 0
    or (select P.QNT_BALANCE from TBL_PRIHOD_DOC_LINES P where P.ID = L.PRIHOD_DOC_TOVAR) >= cast(:GROWTH as numeric(15,4))))";

const char *const kSetDiscount = R"(update TBL_CHECK_LINES L set L.DISCOUNT_PROC = :DISCOUNT_PROC
where L.ID = :ID and exists (select 1 from TBL_CHECK C where C.ID = L.CHECK_ID and C.STATE_CHECK in (1, 2)))";

}

QList<WriteOffType> writeOffTypes(const QStringList &payTypeIds, const std::array<QString, 4> &payButtonTypes)
{
    QList<WriteOffType> types;
    for (const QString &line : payTypeIds) {
        const qsizetype equals = line.indexOf(u'=');
        const QString name = equals < 0 ? line : line.left(equals);
        if (name.isEmpty() || std::find(payButtonTypes.begin(), payButtonTypes.end(), name) != payButtonTypes.end())
            continue;
        types.append({name, equals < 0 ? 0 : line.mid(equals + 1).trimmed().toInt()});
    }
    return types;
}
