#include "data/db/UData.h"

namespace sharedsql {

// The stock snapshot is one table for every connection; the triggers of the stock
// lines and of the names keep each row equal to what the fill below would write.

// The stock lines in stock with their names, for the snapshot: one name per catalogue
// id (the one of the lowest ID), so duplicate SERVER_IDs cannot break the rebuild; in
// stock by the threshold of four decimals (half a part of a pack). A name is the first
// of its SERVER_ID when no lower ID shares it: one probe of the (SERVER_ID, ID) index,
// which finds nothing when the SERVER_ID is unique (named, since the index's statistics
// may still be those of an empty table). The probe is skipped for a name table where no
// two names share a SERVER_ID.
#define KV_IN_STOCK "coalesce(L.QNT_BALANCE, 0) + coalesce(L.QNT_RESERVED, 0) > iif(coalesce(L.FASOVKA, 0) = 0, 0, 0.5000 / L.FASOVKA)"
#define KV_LINES_IN_STOCK                                                                                   \
    "select L.ID, L.TRADE_NAME_ID, T.TRADE_NAME, L.FABR_NAME_ID, F.FABR_NAME, L.PRICE_DISTR,\n"             \
    "        L.PRICE_ROZN, L.QNT_BALANCE, L.EAN13, L.SERIES_TOVAR, L.GDATE, T.MNN_NAME, L.GNVLS,\n"         \
    "        L.HISTORY_PRIHOD_ID\n"                                                                         \
    "      from TBL_PRIHOD_DOC_LINES L\n"                                                                   \
    "      left join TBL_TRADE_NAME T on T.SERVER_ID = L.TRADE_NAME_ID\n"                                   \
    "        and (:trade_names_unique = 1 or not exists (select 1 from TBL_TRADE_NAME T2\n"                 \
    "          where T2.SERVER_ID = T.SERVER_ID and T2.ID < T.ID plan (T2 index (TBL_TRADE_NAME_IDX4))))\n" \
    "      left join TBL_FABR_NAME F on F.SERVER_ID = L.FABR_NAME_ID\n"                                     \
    "        and (:fabr_names_unique = 1 or not exists (select 1 from TBL_FABR_NAME F2\n"                   \
    "          where F2.SERVER_ID = F.SERVER_ID and F2.ID < F.ID plan (F2 index (TBL_FABR_NAME_IDX4))))\n"  \
    "     where " KV_IN_STOCK
#define KV_SNAPSHOT_COLUMNS                                                               \
    "(ID, TRADE_NAME_ID, TRADE_NAME, FABR_NAME_ID, FABR_NAME, PRICE_DISTR, PRICE_ROZN,\n" \
    "      QNT_BALANCE, EAN13, SERIES, GDATE, MNN_NAME, IS_GNVLS, HISTORY_ID)\n"

// The merge of the lines in stock into a filled snapshot; a row is written only when
// one of its values changed.
#define KV_MERGE_LINES                                                                                                                 \
    "  merge into TBL_ASSORTIMENT A\n"                                                                                                 \
    "  using (" KV_LINES_IN_STOCK ") S\n"                                                                                              \
    "  on A.ID = S.ID\n"                                                                                                               \
    "  when matched and (A.TRADE_NAME_ID is distinct from S.TRADE_NAME_ID\n"                                                           \
    "      or A.TRADE_NAME is distinct from S.TRADE_NAME or A.FABR_NAME_ID is distinct from S.FABR_NAME_ID\n"                          \
    "      or A.FABR_NAME is distinct from S.FABR_NAME or A.PRICE_DISTR is distinct from S.PRICE_DISTR\n"                              \
    "      or A.PRICE_ROZN is distinct from S.PRICE_ROZN or A.QNT_BALANCE is distinct from S.QNT_BALANCE\n"                            \
    "      or A.EAN13 is distinct from S.EAN13 or A.SERIES is distinct from S.SERIES_TOVAR\n"                                          \
    "      or A.GDATE is distinct from S.GDATE or A.MNN_NAME is distinct from S.MNN_NAME\n"                                            \
    "      or A.IS_GNVLS is distinct from S.GNVLS or A.HISTORY_ID is distinct from S.HISTORY_PRIHOD_ID) then\n"                        \
    "    update set TRADE_NAME_ID = S.TRADE_NAME_ID, TRADE_NAME = S.TRADE_NAME, FABR_NAME_ID = S.FABR_NAME_ID,\n"                      \
    "      FABR_NAME = S.FABR_NAME, PRICE_DISTR = S.PRICE_DISTR, PRICE_ROZN = S.PRICE_ROZN,\n"                                         \
    "      QNT_BALANCE = S.QNT_BALANCE, EAN13 = S.EAN13, SERIES = S.SERIES_TOVAR, GDATE = S.GDATE,\n"                                  \
    "      MNN_NAME = S.MNN_NAME, IS_GNVLS = S.GNVLS, HISTORY_ID = S.HISTORY_PRIHOD_ID\n"                                              \
    "  when not matched then\n"                                                                                                        \
    "    insert " KV_SNAPSHOT_COLUMNS "    values (S.ID, S.TRADE_NAME_ID, S.TRADE_NAME, S.FABR_NAME_ID, S.FABR_NAME, S.PRICE_DISTR,\n" \
    "      S.PRICE_ROZN, S.QNT_BALANCE, S.EAN13, S.SERIES_TOVAR, S.GDATE, S.MNN_NAME, S.GNVLS,\n"                                      \
    "      S.HISTORY_PRIHOD_ID);\n"
// The newest change stamp of the stock lines this connection's stock screen has
// answered for (a session variable of the connection).
#define KV_SEEN "'USER_SESSION', 'KV_STOCK_SEEN'"
#define KV_SEEN_STAMP "rdb$set_context(" KV_SEEN ", "
#define KV_SEEN_NOW KV_SEEN_STAMP "coalesce((select max(HISTORY_ID) from TBL_ASSORTIMENT), gen_id(GEN_HISTORY_PRIHOD_ID, 0)));\n"
#define KV_NAMES_UNIQUE(table) "(select iif(count(SERVER_ID) = count(distinct SERVER_ID), 1, 0) from " table ")"
#define KV_TRADE_NAMES_UNIQUE KV_NAMES_UNIQUE("TBL_TRADE_NAME")
#define KV_FABR_NAMES_UNIQUE KV_NAMES_UNIQUE("TBL_FABR_NAME")

// The safety net of the triggers, run by the recount; it also marks the changes the
// stock screen answers for from then on. An empty snapshot is filled in one insert,
// without the probes of a name table whose SERVER_IDs are unique (the makers are
// looked at only when the trade names are). A name that another workstation shares
// meanwhile makes a line read after it join both names and fail the primary key; the
// insert, undone, runs again with the probes. A line read before it holds what its
// probe would have found then. A filled snapshot keeps the rows that already hold
// their line's values, so only changed, new and gone lines touch the table and its
// indexes; rows beyond the lines in stock are looked for only when the counts differ.
// A name shared while the refresh merges fails that merge or is found by the second
// look; the merge then runs again with the probes.
const char *const kFillAssortiment = "execute block as\n"
                                     "declare variable in_stock integer;\n"
                                     "declare variable trade_names_unique smallint = 0;\n"
                                     "declare variable fabr_names_unique smallint = 0;\n"
                                     "begin\n"
                                     "  " KV_SEEN_NOW "  if (not exists (select 1 from TBL_ASSORTIMENT)) then begin\n"
                                     "    trade_names_unique = " KV_TRADE_NAMES_UNIQUE ";\n"
                                     "    if (trade_names_unique = 1) then begin\n"
                                     "      fabr_names_unique = " KV_FABR_NAMES_UNIQUE ";\n"
                                     "      begin\n"
                                     "        insert into TBL_ASSORTIMENT " KV_SNAPSHOT_COLUMNS "        " KV_LINES_IN_STOCK ";\n"
                                     "        exit;\n"
                                     "      when any do\n"
                                     "        trade_names_unique = 0;\n"
                                     "      end\n"
                                     "      fabr_names_unique = 0;\n"
                                     "    end\n"
                                     "    insert into TBL_ASSORTIMENT " KV_SNAPSHOT_COLUMNS "    " KV_LINES_IN_STOCK ";\n"
                                     "    exit;\n"
                                     "  end\n"
                                     "  trade_names_unique = " KV_TRADE_NAMES_UNIQUE ";\n"
                                     "  fabr_names_unique = " KV_FABR_NAMES_UNIQUE ";\n"
                                     "  if (trade_names_unique = 1 or fabr_names_unique = 1) then begin\n"
                                     "    begin\n" KV_MERGE_LINES "    when any do\n"
                                     "      trade_names_unique = -1;\n"
                                     "    end\n"
                                     "    if (trade_names_unique = -1\n"
                                     "        or trade_names_unique = 1 and " KV_TRADE_NAMES_UNIQUE " = 0\n"
                                     "        or fabr_names_unique = 1 and " KV_FABR_NAMES_UNIQUE " = 0) then begin\n"
                                     "      trade_names_unique = 0;\n"
                                     "      fabr_names_unique = 0;\n"
                                     "    end\n"
                                     "  end\n"
                                     "  if (trade_names_unique = 0 and fabr_names_unique = 0) then\n" KV_MERGE_LINES
                                     "  select count(*) from TBL_PRIHOD_DOC_LINES L where " KV_IN_STOCK " into :in_stock;\n"
                                     "  if ((select count(*) from TBL_ASSORTIMENT) <> in_stock) then\n"
                                     "    delete from TBL_ASSORTIMENT A\n"
                                     "     where not exists (select 1 from TBL_PRIHOD_DOC_LINES L where L.ID = A.ID and " KV_IN_STOCK ");\n"
                                     "end";
// The login: the stock screen answers for the changes from now on; reads one entry of
// the stamp index.
const char *const kMarkAssortiment = "execute block as\n"
                                     "begin\n"
                                     "  " KV_SEEN_NOW "end";

// The stock lines changed after the newest stamp answered for, each id once; the
// stamp moves on with them. Reads the stamp index from that stamp on.
const char *const kChangedAssortiment = "execute block returns (ID integer)\n"
                                        "as\n"
                                        "  declare variable SEEN bigint;\n"
                                        "  declare variable STAMP bigint;\n"
                                        "begin\n"
                                        "  SEEN = coalesce(cast(rdb$get_context(" KV_SEEN ") as bigint), 0);\n"
                                        "  for select PL.ID, PL.HISTORY_PRIHOD_ID from TBL_PRIHOD_DOC_LINES PL\n"
                                        "      where PL.HISTORY_PRIHOD_ID > :SEEN\n"
                                        "      order by PL.HISTORY_PRIHOD_ID\n"
                                        "      into :ID, :STAMP\n"
                                        "  do\n"
                                        "  begin\n"
                                        "    " KV_SEEN_STAMP ":STAMP);\n"
                                        "    suspend;\n"
                                        "  end\n"
                                        "end";

#undef KV_SEEN
#undef KV_SEEN_STAMP
#undef KV_SEEN_NOW
#undef KV_IN_STOCK
#undef KV_LINES_IN_STOCK
#undef KV_SNAPSHOT_COLUMNS
#undef KV_MERGE_LINES
#undef KV_NAMES_UNIQUE
#undef KV_TRADE_NAMES_UNIQUE
#undef KV_FABR_NAMES_UNIQUE

}
