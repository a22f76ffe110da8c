#include "data/receipt/ReceiptSql.h"
#include "data/receipt/PrintMark.h"

#include <array>
#include <cstddef>

namespace receiptsql {

// SUM_LINE and SUM_WITH_DISCOUNT: the price times QNT_SALE, the quantity the register
// receives, rounded to kopecks half away from zero as money::lineAmount does. The
// stock line is joined by its key alone ("+ 0"): the lines are found through the
// receipt's index, never through the stock lines and the index of every line that
// ever sold one.
constexpr char kLinesSelect[] = R"(select L.ID, L.CHECK_ID, L.PRIHOD_DOC_TOVAR, L.PRICE_SALE, L.QNT_SALE,
  L.DISCOUNT_PROC, L.DISCOUNT_SUM, L.PRICE_WITH_DISCOUNT, L.QNT_FASOVKA, L.FASOVKA,
  T.TRADE_NAME, F.FABR_NAME,
  cast(L.QNT_SALE * L.PRICE_SALE as numeric(15,2)) as SUM_LINE,
  cast(L.QNT_SALE * L.PRICE_WITH_DISCOUNT as numeric(15,2)) as SUM_WITH_DISCOUNT,
  coalesce(P.GNVLS, 0) as GNVLS, P.QNT_BALANCE, P.QNT_RESERVED, P.GDATE,
  cast(iif(coalesce(nullif(L.FASOVKA, 0), 1) = 1, 0, -0.5 / L.FASOVKA) as numeric(15,4)) as MIN_QNT
from TBL_CHECK_LINES L
  join TBL_PRIHOD_DOC_LINES P on P.ID = L.PRIHOD_DOC_TOVAR + 0
  left join TBL_TRADE_NAME T on T.SERVER_ID = P.TRADE_NAME_ID
  left join TBL_FABR_NAME F on F.SERVER_ID = P.FABR_NAME_ID
)";

// The select above between a text before it and its condition.
template <std::size_t B, std::size_t N>
constexpr auto linesWhere(const char (&before)[B], const char (&condition)[N])
{
    std::array<char, B - 1 + sizeof(kLinesSelect) - 1 + N> text{};
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < B; ++i)
        text[at++] = before[i];
    for (std::size_t i = 0; i + 1 < sizeof(kLinesSelect); ++i)
        text[at++] = kLinesSelect[i];
    for (std::size_t i = 0; i < N; ++i)
        text[at++] = condition[i];
    return text;
}

constexpr auto kByReceipt = linesWhere("", "where L.CHECK_ID = :CHECK_ID");
// Through the receipt's index alone: the stock line's index holds the lines of every
// receipt that ever sold it.
constexpr auto kByStockLine = linesWhere("", "where L.CHECK_ID = :CHECK_ID and L.PRIHOD_DOC_TOVAR + 0 = :PRIHOD_DOC_TOVAR");

// With the row of this connection's open receipt locked first (when it is not, one row
// of NULLs and nothing written), the line written at the stock line's retail price as
// the engine reads it, then its row as the lines select gives it, and the row of
// CURRENT_LINE_ID when one is named.
constexpr auto kAddStockLineBlock = linesWhere(R"(execute block (RECEIPT integer = :CHECK_ID,
  STOCK_LINE integer = :PRIHOD_DOC_TOVAR, QUANTITY numeric(15,4) = :QNT_SALE,
  PERCENT numeric(5,2) = :DISCOUNT_PROC, CURRENT_LINE_ID integer = :CURRENT_LINE_ID)
returns (ID type of column TBL_CHECK_LINES.ID, CHECK_ID type of column TBL_CHECK_LINES.CHECK_ID,
  PRIHOD_DOC_TOVAR type of column TBL_CHECK_LINES.PRIHOD_DOC_TOVAR,
  PRICE_SALE type of column TBL_CHECK_LINES.PRICE_SALE, QNT_SALE type of column TBL_CHECK_LINES.QNT_SALE,
  DISCOUNT_PROC type of column TBL_CHECK_LINES.DISCOUNT_PROC,
  DISCOUNT_SUM type of column TBL_CHECK_LINES.DISCOUNT_SUM,
  PRICE_WITH_DISCOUNT type of column TBL_CHECK_LINES.PRICE_WITH_DISCOUNT,
  QNT_FASOVKA type of column TBL_CHECK_LINES.QNT_FASOVKA, FASOVKA type of column TBL_CHECK_LINES.FASOVKA,
  TRADE_NAME type of column TBL_TRADE_NAME.TRADE_NAME, FABR_NAME type of column TBL_FABR_NAME.FABR_NAME,
  SUM_LINE numeric(15,2), SUM_WITH_DISCOUNT numeric(15,2), GNVLS integer,
  QNT_BALANCE type of column TBL_PRIHOD_DOC_LINES.QNT_BALANCE,
  QNT_RESERVED type of column TBL_PRIHOD_DOC_LINES.QNT_RESERVED, GDATE type of column TBL_PRIHOD_DOC_LINES.GDATE,
  MIN_QNT numeric(15,4)) as
begin
  select ID from TBL_CHECK where ID = :RECEIPT and STATE_CHECK = 1 and CONNECTION_ID = current_connection
    with lock into :ID;
  if (ID is null) then
  begin
    suspend;
    exit;
  end
  update or insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, DISCOUNT_PROC)
    values (:RECEIPT, :STOCK_LINE, (select PRICE_ROZN from TBL_PRIHOD_DOC_LINES where ID = :STOCK_LINE),
      :QUANTITY, :PERCENT)
    matching (CHECK_ID, PRIHOD_DOC_TOVAR);
  for )",
                                               R"(where L.CHECK_ID = :RECEIPT and (L.PRIHOD_DOC_TOVAR + 0 = :STOCK_LINE or L.ID = :CURRENT_LINE_ID)
  into :ID, :CHECK_ID, :PRIHOD_DOC_TOVAR, :PRICE_SALE, :QNT_SALE, :DISCOUNT_PROC, :DISCOUNT_SUM,
    :PRICE_WITH_DISCOUNT, :QNT_FASOVKA, :FASOVKA, :TRADE_NAME, :FABR_NAME, :SUM_LINE, :SUM_WITH_DISCOUNT,
    :GNVLS, :QNT_BALANCE, :QNT_RESERVED, :GDATE, :MIN_QNT
  do suspend;
end)");

const char *const kCheckLines = kByReceipt.data();

const char *const kCheckLine = kByStockLine.data();

const char *const kUpdateLine = R"(update TBL_CHECK_LINES set QNT_SALE = :QNT_SALE,
  DISCOUNT_PROC = :DISCOUNT_PROC, QNT_FASOVKA = :QNT_FASOVKA where ID = :OLD_ID)";

const char *const kDeleteLine = "delete from TBL_CHECK_LINES where ID = :OLD_ID";

const char *const kNewCheck = R"(execute block (USER_ID integer = :USER_ID)
  returns (CHECK_ID integer, PROC_DISCOUNT_CHECK numeric(3, 2)) as
begin
  CHECK_ID = gen_id(GEN_TBL_CHECK_ID, 1);
  insert into TBL_CHECK (ID, USER_ID, SUM_CHECK, POSITIONS_IN_CHECK, PROC_DISCOUNT_CHECK, SUM_DISCOUNT_CHECK,
    TYPE_PAY) values (:CHECK_ID, :USER_ID, 0, 0, 0, 0, 0)
    returning PROC_DISCOUNT_CHECK into :PROC_DISCOUNT_CHECK;
  suspend;
end)";

const char *const kAddLine = R"(update or insert into TBL_CHECK_LINES
  (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, DISCOUNT_PROC)
  values (:CHECK_ID, :PRIHOD_DOC_TOVAR, :PRICE_SALE, :QNT_SALE, :DISCOUNT_PROC)
  matching (CHECK_ID, PRIHOD_DOC_TOVAR))";

const char *const kAddStockLine = kAddStockLineBlock.data();

const char *const kCapLine = R"(update TBL_CHECK_LINES set QNT_SALE = :QNT_SALE
where CHECK_ID = :CHECK_ID and PRIHOD_DOC_TOVAR = :PRIHOD_DOC_TOVAR)";

const char *const kLineBalances = R"(select L.PRIHOD_DOC_TOVAR, P.QNT_BALANCE from TBL_CHECK_LINES L
  join TBL_PRIHOD_DOC_LINES P on P.ID = L.PRIHOD_DOC_TOVAR + 0
where L.CHECK_ID = :CHECK_ID)";

const char *const kFindTovar = "select PRICE_ROZN from TBL_PRIHOD_DOC_LINES where ID = :ID";

const char *const kSetCheckParams = R"(update TBL_CHECK set SUM_CHECK = :SUM_CHECK,
  POSITIONS_IN_CHECK = :POSITIONS_IN_CHECK, PROC_DISCOUNT_CHECK = :PROC_DISCOUNT_CHECK,
  SUM_DISCOUNT_CHECK = :SUM_DISCOUNT_CHECK, USER_ID = :USER_ID, TYPE_PAY = 0
where ID = :ID and STATE_CHECK = 1 and CONNECTION_ID = current_connection)";

// The receipt's client is its TBL_CLIENTS.ID.
const char *const kCheckData = R"(select C.ID, C.PROC_DISCOUNT_CHECK, C.CLIENT_ID, C.STATE_CHECK,
  CL.NAME_CLIENT, CL.DISCOUNT_PROC
from TBL_CHECK C left join TBL_CLIENTS CL on CL.ID = C.CLIENT_ID
where C.ID = :ID)";

const char *const kGetCheckParams = "select PROC_DISCOUNT_CHECK from TBL_CHECK where ID = :ID";

QString updateCheckData()
{
    return QStringLiteral(R"(update TBL_CHECK set DT_CHECK = current_timestamp,
  SUM_CHECK = :SUM_CHECK, POSITIONS_IN_CHECK = :POSITIONS_IN_CHECK,
  PROC_DISCOUNT_CHECK = :PROC_DISCOUNT_CHECK, SUM_DISCOUNT_CHECK = :SUM_DISCOUNT_CHECK,
  USER_ID = :USER_ID, STATE_CHECK = 3, TYPE_PAY = :TYPE_PAY, NUM_KKM = :NUM_KKM, PRINT_MARK = null
where ID = :ID and STATE_CHECK in (1, 2) and %1)")
        .arg(receipt::notMarkedByOthersSql(receipt::OwnMarks::OfComputer));
}

const char *const kListDiscounts = R"(select ID, VALUE_DISCOUNT from TBL_DISCOUNT_LIST
where PROC_DISCOUNT = 1 and coalesce(IS_ACTIVE_DISOUNT, 0) = 1 order by ID)";

const char *const kSetClient = R"(update TBL_CHECK set CLIENT_ID = :CLIENT_ID
where ID = :ID and STATE_CHECK = 1 and CONNECTION_ID = current_connection)";

const char *const kFindClient = "select first 1 ID, NAME_CLIENT from TBL_CLIENTS where NUM_CARD = :NUM_CARD order by ID";

const char *const kGetClientData = "select NAME_CLIENT, DISCOUNT_PROC from TBL_CLIENTS where ID = :ID";

const char *const kHotKeyHints = "select NAME_ACTION, NAME_KEY from TBL_SHORT_KEYS where NAME_KEY is not null";

} // namespace receiptsql
