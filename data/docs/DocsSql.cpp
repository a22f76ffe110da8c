/*
 * Sets up the journal's datasets and choice-list queries, and maps the filter controls onto the
 * datasets' named conditions. Each setUp function gives a dataset its select text and, where rows
 * are written, the update, delete, refresh or insert statements keyed on :OLD_ID or :ID. The list
 * functions return plain SQL whose extra rows ("all" entries with negative IDs, or kAllDistribs)
 * line up with the values the filter structs treat as "no filter". The apply functions only switch
 * conditions and set parameters, so the caller reopens the dataset afterwards.
 */
#include "data/docs/DocsSql.h"
#include "platform/db/Dataset.h"

namespace docssql {

namespace {

// Key condition handed to every setUpdateColumns call here: a written row is found by :OLD_ID, the
// same parameter the delete statements use.
const QString kByOldId = QStringLiteral("ID = :OLD_ID");

}

void setUpPrihodDocs(fb::Dataset &docs)
{
    // Newest date first; ID desc orders the documents of one date, so a reopened list keeps them
    // in the same order.
    docs.setSelectSql(QStringLiteral("select ID, NUM_DOC, DATA_DOC, DISTRIB_NAME, DISTRIB_NUM_DOC, DISTRIB_DATA_DOC, SUM_ROZN, DT_SAVED "
                                     "from TBL_PRIHOD_DOC @WHERE@ order by DATA_DOC desc, ID desc"));
    docs.select().addCondition(QStringLiteral("FromData"), QStringLiteral("DATA_DOC >= :FROM_DATA"));
    docs.select().addCondition(QStringLiteral("ToData"), QStringLiteral("DATA_DOC <= :TO_DATA"));
    docs.select().addCondition(QStringLiteral("ByDistrib"), QStringLiteral("DISTRIB_NAME = :DISTRIB_NAME"));
    // Seven columns are written back; ID is not among them, and the row is located by kByOldId.
    docs.setUpdateColumns(QStringLiteral("TBL_PRIHOD_DOC"),
                          {QStringLiteral("NUM_DOC"), QStringLiteral("DATA_DOC"), QStringLiteral("DISTRIB_NAME"), QStringLiteral("DISTRIB_NUM_DOC"),
                           QStringLiteral("DISTRIB_DATA_DOC"), QStringLiteral("SUM_ROZN"), QStringLiteral("DT_SAVED")},
                          kByOldId);
    docs.setDeleteSql(QStringLiteral("delete from TBL_PRIHOD_DOC where ID = :OLD_ID"));
    // The refresh reads one row with exactly the select's columns, so a refreshed row fits the
    // list it came from.
    docs.setRefreshSql(QStringLiteral("select ID, NUM_DOC, DATA_DOC, DISTRIB_NAME, DISTRIB_NUM_DOC, DISTRIB_DATA_DOC, SUM_ROZN, DT_SAVED "
                                      "from TBL_PRIHOD_DOC where ID = :ID"));
}

namespace {

// The left joins keep a line whose trade-name or maker ID has no dictionary row; its names come
// back null. Sums are cast to two decimals; SUM_RESERVED prices reserved stock at the retail
// price, SUM_BALANCE prices the balance at the supplier price. The text ends in a space so a where
// clause can be appended.
const char *const kPrihodTovarsFields = "select L.ID, L.PRIHOD_DOC_ID, L.TRADE_NAME_ID, L.FABR_NAME_ID, L.QNT, L.SERIES_TOVAR, L.GDATE, "
                                        "L.PRICE_DISTR, L.PRICE_ROZN, L.SERTIF, L.SERTDATE, L.SERTORG, L.EAN13, L.GNVLS, L.QNT_BALANCE, "
                                        "L.QNT_RESERVED, L.HISTORY_PRIHOD_ID, L.FASOVKA, T.TRADE_NAME, F.FABR_NAME, "
                                        "cast(L.PRICE_DISTR * L.QNT as numeric(15,2)) as SUM_DISTRIB, "
                                        "cast(L.PRICE_ROZN * L.QNT as numeric(15,2)) as SUM_ROZN, "
                                        "cast(L.PRICE_DISTR * L.QNT_BALANCE as numeric(15,2)) as SUM_BALANCE, "
                                        "cast(L.PRICE_ROZN * L.QNT_RESERVED as numeric(15,2)) as SUM_RESERVED "
                                        "from TBL_PRIHOD_DOC_LINES L "
                                        "left join TBL_TRADE_NAME T on T.SERVER_ID = L.TRADE_NAME_ID "
                                        "left join TBL_FABR_NAME F on F.SERVER_ID = L.FABR_NAME_ID ";

}

void setUpPrihodTovars(fb::Dataset &lines)
{
    const QString fields = QString::fromLatin1(kPrihodTovarsFields);
    lines.setSelectSql(fields + QStringLiteral("where L.PRIHOD_DOC_ID = :ID order by T.TRADE_NAME, F.FABR_NAME"));
    // The same parameter name :ID means the document in the select and the single line in the
    // refresh.
    lines.setRefreshSql(fields + QStringLiteral("where L.ID = :ID"));
    // Only what the user edits is written: balances moved by sales elsewhere stay.
    lines.setUpdateColumns(QStringLiteral("TBL_PRIHOD_DOC_LINES"),
                           {QStringLiteral("TRADE_NAME_ID"), QStringLiteral("FABR_NAME_ID"), QStringLiteral("QNT"), QStringLiteral("SERIES_TOVAR"),
                            QStringLiteral("GDATE"), QStringLiteral("PRICE_DISTR"), QStringLiteral("PRICE_ROZN"), QStringLiteral("SERTIF"),
                            QStringLiteral("SERTDATE"), QStringLiteral("SERTORG"), QStringLiteral("EAN13"), QStringLiteral("GNVLS"),
                            QStringLiteral("QNT_BALANCE"), QStringLiteral("QNT_RESERVED"), QStringLiteral("FASOVKA")},
                           kByOldId);
}

QString prihodDistribList()
{
    // The first row is kAllDistribs, cast to varchar(50) so the union has a text column to match.
    // Plain union, not union all, drops duplicate suppliers, and order by 1 sorts the whole list
    // by name.
    return QStringLiteral("select cast('%1' as varchar(50)) as DISTRIB_NAME from RDB$DATABASE "
                          "union select distinct DISTRIB_NAME from TBL_PRIHOD_DOC where DISTRIB_NAME is not null "
                          "order by 1")
        .arg(kAllDistribs);
}

void setUpRashodDocs(fb::Dataset &docs)
{
    // SUM_WITH_DISCOUNT repeats SUM_CHECK under another name. The left joins keep receipts whose
    // user or payment kind has no row.
    const QString fields = QStringLiteral("select C.ID, C.DT_CHECK, C.SUM_CHECK, C.POSITIONS_IN_CHECK, C.PROC_DISCOUNT_CHECK, C.SUM_DISCOUNT_CHECK, "
                                          "C.USER_ID, C.STATE_CHECK, C.DT_OPENED, C.DT_RESERVATION, C.DT_CLOSED, C.TYPE_PAY, C.CONNECTION_ID, "
                                          "C.SUM_CHECK as SUM_WITH_DISCOUNT, U.NAME_USER, P.NAME_PAY, C.NUM_KKM "
                                          "from TBL_CHECK C left join TBL_USERS U on U.ID = C.USER_ID "
                                          "left join TBL_TYPES_PAY P on P.ID = C.TYPE_PAY ");
    // @AND@ is used here, not @WHERE@, because the text already has its own where clause for the
    // closed state 3.
    docs.setSelectSql(fields + QStringLiteral("where C.STATE_CHECK = 3 @AND@ order by C.ID desc"));
    // DT_CLOSED is cut to a date, so a receipt closed at 18:30 on the TO_DATA day still passes the
    // ToData bound.
    docs.select().addCondition(QStringLiteral("FromData"), QStringLiteral("cast(C.DT_CLOSED as date) >= :FROM_DATA"));
    docs.select().addCondition(QStringLiteral("ToData"), QStringLiteral("cast(C.DT_CLOSED as date) <= :TO_DATA"));
    docs.select().addCondition(QStringLiteral("ByUser"), QStringLiteral("C.USER_ID = :USER_ID"));
    // coalesce counts a payment kind with USE_KKM null as one without a register, both here and in
    // ByTypePayNoKKM.
    docs.select().addCondition(QStringLiteral("ByTypePayOnKKM"), QStringLiteral("coalesce(P.USE_KKM, 0) = 1"));
    docs.select().addCondition(QStringLiteral("ByTypePayNoKKM"), QStringLiteral("coalesce(P.USE_KKM, 0) = 0"));
    docs.select().addCondition(QStringLiteral("ByTypePay"), QStringLiteral("C.TYPE_PAY = :TYPE_PAY"));
    // Only STATE_CHECK is written back, still keyed on :OLD_ID.
    docs.setUpdateSql(QStringLiteral("update TBL_CHECK set STATE_CHECK = :STATE_CHECK where ID = :OLD_ID"));
    // Only a document still closed: one returned elsewhere since the list was read stays.
    docs.setDeleteSql(QStringLiteral("delete from TBL_CHECK where ID = :OLD_ID and STATE_CHECK = 3 and PRINT_MARK is null"));
}

void setUpRashodTovars(fb::Dataset &lines)
{
    // SUM_WITH_DISCOUNT treats a null discount as 0. Example: 2 × 50.00 = 100.00, minus a
    // DISCOUNT_SUM of 5.00, gives 95.00.
    lines.setSelectSql(QStringLiteral("select CL.ID, CL.CHECK_ID, CL.PRIHOD_DOC_TOVAR, CL.PRICE_SALE, CL.QNT_SALE, T.TRADE_NAME, F.FABR_NAME, "
                                      "cast(CL.QNT_SALE * CL.PRICE_SALE as numeric(15,2)) as SUM_LINE, CL.DISCOUNT_PROC, CL.DISCOUNT_SUM, "
                                      "CL.PRICE_WITH_DISCOUNT, "
                                      "cast(CL.QNT_SALE * CL.PRICE_SALE as numeric(15,2)) - coalesce(CL.DISCOUNT_SUM, 0) as SUM_WITH_DISCOUNT, "
                                      "CL.QNT_FASOVKA, CL.FASOVKA "
                                      "from TBL_CHECK_LINES CL left join TBL_PRIHOD_DOC_LINES L on L.ID = CL.PRIHOD_DOC_TOVAR "
                                      "left join TBL_TRADE_NAME T on T.SERVER_ID = L.TRADE_NAME_ID "
                                      "left join TBL_FABR_NAME F on F.SERVER_ID = L.FABR_NAME_ID "
                                      "where CL.CHECK_ID = :ID order by T.TRADE_NAME, F.FABR_NAME"));
}

QString userList()
{
    // order by 1 sorts on ID, so the -1 "all" row leads unless a user has a lower ID; its value
    // matches RashodFilter's default userId.
    return QStringLiteral("select -1 as ID, cast('<Все пользователи>' as varchar(30)) as NAME_USER from RDB$DATABASE "
                          "union all select ID, NAME_USER from TBL_USERS order by 1");
}

QString typeCheckList()
{
    // Each extra row appears only when it can select something: -1 when any payment kind exists,
    // -2 when one has USE_KKM = 1, -3 when one has 0 or null. These IDs are the payKind values
    // applyRashodFilter understands. Rows are ordered by name, then by USE_KKM descending.
    return QStringLiteral("select -1 as ID, cast('<Все виды оплат>' as varchar(30)) as NAME_PAY, 0 as USE_KKM from RDB$DATABASE "
                          " where exists (select 1 from TBL_TYPES_PAY) "
                          "union all select -2, '[Документы по кассе]', 1 from RDB$DATABASE "
                          " where exists (select 1 from TBL_TYPES_PAY where USE_KKM = 1) "
                          "union all select -3, '[Документы без кассы]', 0 from RDB$DATABASE "
                          " where exists (select 1 from TBL_TYPES_PAY where coalesce(USE_KKM, 0) = 0) "
                          "union all select ID, NAME_PAY, coalesce(USE_KKM, 0) from TBL_TYPES_PAY "
                          "order by 2, 3 desc");
}

namespace {

void setUpOrders(fb::Dataset &orders, const QString &table, const QString &nameField, const QString &sequence)
{
    // The same list serves as the select columns and as the insert's column list, so the insert's
    // values must follow this order.
    const QString fields = QStringLiteral("ID, NUM_ORDER, DATA_ORDER, SUM_ORDER, %1, OSNOVANIE").arg(nameField);
    orders.setSelectSql(QStringLiteral("select %1 from %2 order by DATA_ORDER desc, ID desc").arg(fields, table));
    // coalesce keeps an ID the row already carries, or else takes the next sequence value;
    // returning ID hands the stored key back.
    orders.setInsertSql(QStringLiteral("insert into %1 (%2) values (coalesce(:ID, gen_id(%3, 1)), :NUM_ORDER, :DATA_ORDER, "
                                       ":SUM_ORDER, :%4, :OSNOVANIE) returning ID")
                            .arg(table, fields, sequence, nameField));
    orders.setUpdateColumns(
        table, {QStringLiteral("NUM_ORDER"), QStringLiteral("DATA_ORDER"), QStringLiteral("SUM_ORDER"), nameField, QStringLiteral("OSNOVANIE")}, kByOldId);
    // Cash-in and cash-out orders share this layout and differ only in table, party-name column
    // and sequence.
    orders.setDeleteSql(QStringLiteral("delete from %1 where ID = :OLD_ID").arg(table));
}

}

void setUpInOrders(fb::Dataset &orders)
{
    setUpOrders(orders, QStringLiteral("TBL_IN_KKM_ORDER"), QStringLiteral("FROM_NAME"), QStringLiteral("GEN_TBL_IN_KKM_ORDER_ID"));
}

void setUpOutOrders(fb::Dataset &orders)
{
    setUpOrders(orders, QStringLiteral("TBL_OUT_KKM_ORDER"), QStringLiteral("TO_NAME"), QStringLiteral("GEN_TBL_OUT_KKM_ORDER_ID"));
}

FilterMarks applyPrihodFilter(fb::Dataset &docs, const PrihodFilter &filter)
{
    fb::SqlTemplate &select = docs.select();
    // Every parameter is set even when its condition is off, so a later switch needs no new
    // parameters.
    select.setConditionEnabled(QStringLiteral("FromData"), filter.from.isValid());
    select.setConditionEnabled(QStringLiteral("ToData"), filter.to.isValid());
    // The supplier filter is off exactly when the control holds the kAllDistribs text taken from
    // prihodDistribList.
    const bool byDistrib = filter.distrib != kAllDistribs;
    select.setConditionEnabled(QStringLiteral("ByDistrib"), byDistrib);
    docs.setParam(QStringLiteral("FROM_DATA"), filter.from);
    docs.setParam(QStringLiteral("TO_DATA"), filter.to);
    docs.setParam(QStringLiteral("DISTRIB_NAME"), filter.distrib);
    // Incoming documents have no third filter, so that mark is always false.
    return {filter.from.isValid() || filter.to.isValid(), byDistrib, false};
}

FilterMarks applyRashodFilter(fb::Dataset &docs, const RashodFilter &filter)
{
    fb::SqlTemplate &select = docs.select();
    select.setConditionEnabled(QStringLiteral("FromData"), filter.from.isValid());
    select.setConditionEnabled(QStringLiteral("ToData"), filter.to.isValid());
    // Only a positive ID filters by user; the -1 "all" row, or 0, leaves ByUser off.
    const bool byUser = filter.userId > 0;
    select.setConditionEnabled(QStringLiteral("ByUser"), byUser);
    // payKind -2 enables only ByTypePayOnKKM, -3 only ByTypePayNoKKM, and a positive value only
    // ByTypePay. -1, 0 and other negative values enable none of them and leave the third mark
    // false.
    select.setConditionEnabled(QStringLiteral("ByTypePayOnKKM"), filter.payKind == -2);
    select.setConditionEnabled(QStringLiteral("ByTypePayNoKKM"), filter.payKind == -3);
    select.setConditionEnabled(QStringLiteral("ByTypePay"), filter.payKind > 0);
    docs.setParam(QStringLiteral("FROM_DATA"), filter.from);
    docs.setParam(QStringLiteral("TO_DATA"), filter.to);
    docs.setParam(QStringLiteral("USER_ID"), filter.userId);
    docs.setParam(QStringLiteral("TYPE_PAY"), filter.payKind);
    return {filter.from.isValid() || filter.to.isValid(), byUser, filter.payKind == -2 || filter.payKind == -3 || filter.payKind > 0};
}

}
