#include "NakladSql.h"

namespace naklad_sql {

const char *const kHeader = R"(select ID, ID as NUM_DOC, DT_CHECK, SUM_CHECK, POSITIONS_IN_CHECK,
  PROC_DISCOUNT_CHECK, SUM_DISCOUNT_CHECK, USER_ID, STATE_CHECK, DT_OPENED, DT_RESERVATION, DT_CLOSED,
  TYPE_PAY, CONNECTION_ID, NUM_KKM, DT_DELETED, CLIENT_ID
from TBL_CHECK where ID = :ID)";

// Only the client: writing the whole header back would undo a state set since it was read.
const char *const kSetClient = "update TBL_CHECK set CLIENT_ID = :CLIENT_ID where ID = :OLD_ID";

// The date makes the shipped goods count as gone for every later recount and
// puts the document where closed documents are counted.
const char *const kSave = R"(update TBL_CHECK set STATE_CHECK = 3, TYPE_PAY = :TYPE_PAY,
  DT_CHECK = coalesce(DT_CHECK, current_timestamp)
where ID = :ID and STATE_CHECK in (1, 2))";

const char *const kReserve = "update TBL_CHECK set STATE_CHECK = 2 where ID = :ID and STATE_CHECK in (1, 2)";

}

QList<WriteOffType> WriteOffTypes(const QStringList &payTypeIds, const std::array<QString, 4> &payButtonTypes)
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
