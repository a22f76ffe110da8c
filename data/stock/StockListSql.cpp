/*
 * Builds the SQL of the stock list and its side statements. select() joins the snapshot
 * TBL_ASSORTIMENT with its stock lines and receipt documents, keeps only listed rows and adds one
 * condition for each thing the StockSearch asks for. bind() sets exactly the named parameters that
 * select() wrote for the same search, so the two must test the same flags. open() joins them: it
 * sets the text, binds, then executes. selectRow() reads the same column list from
 * TBL_PRIHOD_DOC_LINES for a single id, so one row layout serves both. The other functions return
 * fixed statements for totals, the print queue, pack size and the recount.
 */
#include "data/stock/StockListSql.h"
#include "data/db/UData.h"
#include "platform/db/Statement.h"

namespace stocklistsql {
namespace {

// SELECTEDQNT is always 0 here, cast so the column has a floating type. The left joins give nulls
// in the PL and PD columns where a line or document is missing, and the listed condition then
// drops rows without a line.
const char *const kColumns = "select TA.ID, TA.TRADE_NAME_ID, TA.TRADE_NAME, TA.FABR_NAME_ID, TA.FABR_NAME,\n"
                             "  TA.PRICE_DISTR, TA.PRICE_ROZN, TA.QNT_BALANCE, TA.EAN13, TA.SERIES, TA.GDATE,\n"
                             "  TA.MNN_NAME, TA.IS_GNVLS, cast(0 as double precision) as SELECTEDQNT,\n"
                             "  PL.QNT_RESERVED, PL.FASOVKA, PD.DISTRIB_DATA_DOC, PD.DISTRIB_NAME\n"
                             "from TBL_ASSORTIMENT TA\n"
                             "  left join TBL_PRIHOD_DOC_LINES PL on PL.ID = TA.ID\n"
                             "  left join TBL_PRIHOD_DOC PD on PD.ID = PL.PRIHOD_DOC_ID\n";

// Half a unit of a pack sold in parts; nothing for goods sold in whole packs.
const char *const kListedCondition = "where PL.ID is not null\n"
                                     "  and TA.QNT_BALANCE + coalesce(PL.QNT_RESERVED, 0) >\n"
                                     "      iif(coalesce(PL.FASOVKA, 0) = 0, 0, 0.5e0 / PL.FASOVKA)\n";

// select() and bind() both call this, so the i-th word's placeholder and its bound value share one
// name: WORD0, WORD1, and so on.
QString wordParam(int index) { return QStringLiteral("WORD%1").arg(index); }

} // namespace

QString select(const StockSearch &search)
{
    // Every search starts from the listed rows; each condition added below is joined with "and".
    QString sql = QLatin1String(kColumns) + QLatin1String(kListedCondition);
    if (search.byEan13) {
        // A barcode starting with "2" may also name a stock line id, so either the barcode or that
        // id matches; bind() sets :ID only in that case.
        sql += search.internalBarcode ? QStringLiteral("  and (TA.EAN13 = :EAN13 or TA.ID = :ID)\n") : QStringLiteral("  and TA.EAN13 = :EAN13\n");
    }
    // Prices match on whole units after subtracting 0.5. For example, retail 12.99 gives
    // round(12.49) = 12 and typed 12.10 gives round(11.60) = 12, so they match. The cast gives the
    // parameter a fixed numeric type.
    if (search.byPrice)
        sql += QStringLiteral("  and round(TA.PRICE_ROZN - 0.5, 0) = "
                              "round(cast(:PRICE_ROZN as numeric(18, 4)) - 0.5, 0)\n");
    // Each word adds its own condition, so the name must contain all the words, in any order. The
    // name is lower-cased here to match words that searchWords() already lower-cased, with "\" as
    // the escape character that containsLikePattern() uses.
    for (int i = 0; i < search.words.size(); ++i)
        sql += QStringLiteral("  and lower(TA.TRADE_NAME) like cast(:%1 as varchar(1000)) escape '\\'\n").arg(wordParam(i));
    // The few rows of a barcode or a price are sorted once found: taken in the order of
    // the name index, the search would walk the whole snapshot.
    sql += search.byEan13 || search.byPrice ? QStringLiteral("order by lower(TA.TRADE_NAME) || ''") : QStringLiteral("order by lower(TA.TRADE_NAME)");
    return sql;
}

// The line as it is now, with the names the snapshot gives it: a line gone out of stock
// has left the snapshot, and its row shows what is left.
const char *const kLiveRow = "select PL.ID, PL.TRADE_NAME_ID, TN.TRADE_NAME, PL.FABR_NAME_ID, FN.FABR_NAME,\n"
                             "  PL.PRICE_DISTR, PL.PRICE_ROZN, PL.QNT_BALANCE, PL.EAN13, PL.SERIES_TOVAR as SERIES, PL.GDATE,\n"
                             "  TN.MNN_NAME, PL.GNVLS as IS_GNVLS, cast(0 as double precision) as SELECTEDQNT,\n"
                             "  PL.QNT_RESERVED, PL.FASOVKA, PD.DISTRIB_DATA_DOC, PD.DISTRIB_NAME\n"
                             "from TBL_PRIHOD_DOC_LINES PL\n"
                             "  left join TBL_TRADE_NAME TN on TN.ID =\n"
                             "    (select min(T2.ID) from TBL_TRADE_NAME T2 where T2.SERVER_ID = PL.TRADE_NAME_ID)\n"
                             "  left join TBL_FABR_NAME FN on FN.ID =\n"
                             "    (select min(F2.ID) from TBL_FABR_NAME F2 where F2.SERVER_ID = PL.FABR_NAME_ID)\n"
                             "  left join TBL_PRIHOD_DOC PD on PD.ID = PL.PRIHOD_DOC_ID\n"
                             "where PL.ID = :ID";

QString selectRow() { return QString::fromLatin1(kLiveRow); }

// Tests the same flags as select(), so no placeholder is left unbound and none is set that the
// text lacks. Each word is wrapped by containsLikePattern() so that it matches anywhere in the
// name.
void bind(fb::Statement &statement, const StockSearch &search)
{
    if (search.byEan13) {
        statement.setParam(QStringLiteral("EAN13"), search.ean13);
        if (search.internalBarcode)
            statement.setParam(QStringLiteral("ID"), search.internalId);
    }
    if (search.byPrice)
        statement.setParam(QStringLiteral("PRICE_ROZN"), search.price);
    for (int i = 0; i < search.words.size(); ++i)
        statement.setParam(wordParam(i), stock::containsLikePattern(search.words[i]));
}

// Reading the rows and closing the statement are left to the caller, as findRows() does.
void open(fb::Statement &statement, const StockSearch &search)
{
    statement.setSql(select(search));
    bind(statement, search);
    statement.execute();
}

// The text comes from sharedsql::kChangedAssortiment, shared with other code.
QString changedRows() { return QString::fromUtf8(sharedsql::kChangedAssortiment); }

// A balance above 1000000 counts as 0 in both sums. For example, price 10 with balance 3 adds 30,
// while balance 2000000 adds 0. Both factors are cast to double precision before multiplying.
QString sumOstatka()
{
    return QStringLiteral("select\n"
                          "  sum(cast(PRICE_DISTR as double precision) *\n"
                          "      iif(QNT_BALANCE > 1000000, 0, cast(QNT_BALANCE as double precision))) as SUM_DISTR,\n"
                          "  sum(cast(PRICE_ROZN as double precision) *\n"
                          "      iif(QNT_BALANCE > 1000000, 0, cast(QNT_BALANCE as double precision))) as SUM_ROZN\n"
                          "from TBL_ASSORTIMENT");
}

// "update or insert ... matching" makes a repeated id update its existing row instead of adding a
// second one.
QString addToPrint()
{
    return QStringLiteral("update or insert into TBL_NAMES_TO_PRINT (PRIHOD_TOVAR_ID)\n"
                          "values (:PRIHOD_TOVAR_ID) matching (PRIHOD_TOVAR_ID)");
}

QString changeFasovka() { return QStringLiteral("update TBL_PRIHOD_DOC_LINES set FASOVKA = :FASOVKA where ID = :ID"); }

QString recalcBalance() { return QStringLiteral("select CUR_POSITION, COUNT_POSITION from RECALC_BALANCE"); }

} // namespace stocklistsql
