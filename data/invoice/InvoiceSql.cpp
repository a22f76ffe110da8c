#include "data/invoice/InvoiceSql.h"
#include "data/db/UData.h"

namespace invoice::sql {

const char *const kAddNaklad = shared_sql::kAddNaklad;

const char *const kAddTradeName = shared_sql::kAddTradeName;

const char *const kAddTradeIdOnly =
    "insert into TBL_TRADE_NAME (SERVER_ID)\n"
    "  select cast(:SERVER_ID as integer) from RDB$DATABASE\n"
    "   where not exists (select 1 from TBL_TRADE_NAME where SERVER_ID = cast(:SERVER_ID as integer))";

const char *const kAddFabrName = shared_sql::kAddFabrName;

const char *const kAddFabrIdOnly =
    "insert into TBL_FABR_NAME (SERVER_ID)\n"
    "  select cast(:SERVER_ID as integer) from RDB$DATABASE\n"
    "   where not exists (select 1 from TBL_FABR_NAME where SERVER_ID = cast(:SERVER_ID as integer))";

const char *const kMoveBalance =
    "update TBL_PRIHOD_DOC_LINES\n"
    "   set QNT_BALANCE = coalesce(QNT_BALANCE, 0) + cast(:QNT as numeric(15,4)) - coalesce(QNT, 0)\n"
    " where ID = cast(:ID as integer) and QNT is distinct from cast(:QNT as numeric(15,4))";

const char *const kAddNakladLine = shared_sql::kAddNakladLine;

}
