/*
 * Builds the Firebird SQL text for the stock count: the sheet rows in TBL_INVENTARIZATION and its
 * archive, the count headers in TBL_INVENTARIZATION_LIST, and the CUR_INVENTARIZATION sequence
 * that holds the running count's id (0 when none runs). Each function only returns a string;
 * callers bind the named parameters and, for sheetSelect, replace the @...@ placeholders before
 * preparing. The select and the refresh share one field list, so their rows have the same columns
 * in the same order. Sequence values are not undone by a rollback, so the running-count number and
 * drawn header ids stay changed even when the surrounding transaction is rolled back.
 */
#include "data/inventory/InventorySql.h"

namespace inventorysql {

namespace {

// Shared field list. The two name subselects are columns 14 and 15, which sheetSelect sorts by;
// "first 1" keeps a duplicated SERVER_ID from failing the row with a multiple-rows error.
const char *const kSheetFields = "I.ID, I.PRIHOD_DOC_TOVAR, I.CUR_BALANCE, I.REAL_BALANCE, I.DT_SAVED, I.PRICE_DISTRIB, I.PRICE_ROZN,"
                                 " I.TRADE_NAME_ID, I.FABR_NAME_ID, I.SERIES_TOVAR, I.GDATE, I.EAN13, I.FASOVKA,"
                                 " (select first 1 T.TRADE_NAME from TBL_TRADE_NAME T where T.SERVER_ID = I.TRADE_NAME_ID) as TRADE_NAME,"
                                 " (select first 1 F.FABR_NAME from TBL_FABR_NAME F where F.SERVER_ID = I.FABR_NAME_ID) as FABR_NAME";

}

QString tableName(SheetTable table)
{
    // Any value other than Archive gives the working table.
    return table == SheetTable::Archive ? QStringLiteral("TBL_INVENTARIZATION_ARHIVE") : QStringLiteral("TBL_INVENTARIZATION");
}

QString sheetSelect()
{
    // coalesce makes rows with a null INV_ID match :INV_ID = 0, the id countList gives the current
    // count. The @...@ markers are not SQL and must be replaced before preparing.
    return QStringLiteral("select %1 from @SHEET_TABLE@ I where coalesce(I.INV_ID, 0) = :INV_ID @AND@ @ByTradeNames@"
                          " order by 14, 15")
        .arg(QString::fromLatin1(kSheetFields));
}

// Always reads the working table, with the same fields as sheetSelect so a refreshed row can
// replace a shown one column for column.
QString sheetRefresh() { return QStringLiteral("select %1 from TBL_INVENTARIZATION I where I.ID = :ID").arg(QString::fromLatin1(kSheetFields)); }

QString sheetInsert()
{
    // coalesce lets the caller pass its own ID or null to draw a new one from the generator;
    // "returning ID" answers the id actually used.
    return QStringLiteral("insert into TBL_INVENTARIZATION (ID, PRIHOD_DOC_TOVAR, CUR_BALANCE, REAL_BALANCE, PRICE_DISTRIB, PRICE_ROZN,"
                          " TRADE_NAME_ID, FABR_NAME_ID, SERIES_TOVAR, GDATE, EAN13, FASOVKA)"
                          " values (coalesce(:ID, gen_id(GEN_TBL_INVENTARIZATION_ID, 1)), :PRIHOD_DOC_TOVAR, :CUR_BALANCE, :REAL_BALANCE,"
                          " :PRICE_DISTRIB, :PRICE_ROZN, :TRADE_NAME_ID, :FABR_NAME_ID, :SERIES_TOVAR, :GDATE, :EAN13, :FASOVKA)"
                          " returning ID");
}

QStringList sheetColumns()
{
    // Omits ID and the two name subselects, which are read only. DT_SAVED is listed although
    // sheetInsert does not write it.
    return {QStringLiteral("PRIHOD_DOC_TOVAR"), QStringLiteral("CUR_BALANCE"), QStringLiteral("REAL_BALANCE"),  QStringLiteral("DT_SAVED"),
            QStringLiteral("PRICE_DISTRIB"),    QStringLiteral("PRICE_ROZN"),  QStringLiteral("TRADE_NAME_ID"), QStringLiteral("FABR_NAME_ID"),
            QStringLiteral("SERIES_TOVAR"),     QStringLiteral("GDATE"),       QStringLiteral("EAN13"),         QStringLiteral("FASOVKA")};
}

// The key is bound as :OLD_ID, not :ID.
QString sheetDelete() { return QStringLiteral("delete from TBL_INVENTARIZATION where ID = :OLD_ID"); }

QString countList()
{
    // RDB$DATABASE has one row, so the id 0 entry is always present even with no headers. The date
    // is cast to varchar(40) so both union branches have one column type, and "order by 1" sorts
    // the entries by id.
    return QStringLiteral("select 0 as ID, cast('Текущая инвентаризация' as varchar(40)) as NAME_INV from RDB$DATABASE"
                          " union all select ID, cast(DT_INVENTARIZATION as varchar(40)) from TBL_INVENTARIZATION_LIST order by 1");
}

QString addHeader()
{
    // Selecting from RDB$DATABASE under "not exists" makes repeated calls for one :ID insert one
    // header at most, never a duplicate. ADD_FROM_PRIHOD is not given here.
    return QStringLiteral("insert into TBL_INVENTARIZATION_LIST (ID, TYPE_LIST_TOVARS, QNT_TOVARS_ZAPROS, FIND_PRIHOD, ADD_IF_FIND)"
                          " select cast(:ID as integer), 3, 1, 1, 0 from RDB$DATABASE"
                          " where not exists(select 1 from TBL_INVENTARIZATION_LIST where ID = :ID)");
}

QString getHeader()
{
    return QStringLiteral("select TYPE_LIST_TOVARS, QNT_TOVARS_ZAPROS, FIND_PRIHOD, ADD_IF_FIND, ADD_FROM_PRIHOD"
                          " from TBL_INVENTARIZATION_LIST where ID = :ID");
}

QString fillHeader()
{
    // Only updates; for an :ID without a header (see addHeader) it changes no row.
    return QStringLiteral("update TBL_INVENTARIZATION_LIST set TYPE_LIST_TOVARS = :TYPE_LIST_TOVARS,"
                          " QNT_TOVARS_ZAPROS = :QNT_TOVARS_ZAPROS, FIND_PRIHOD = :FIND_PRIHOD,"
                          " ADD_IF_FIND = :ADD_IF_FIND, ADD_FROM_PRIHOD = :ADD_FROM_PRIHOD where ID = :ID");
}

// A step of 1 advances the generator and returns the new value, so every call consumes an id even
// if its transaction is later rolled back.
QString nextCountId() { return QStringLiteral("select gen_id(GEN_TBL_INVENTARIZATION_LIST_ID, 1) from RDB$DATABASE"); }

// A step of 0 reads the value without changing it.
QString currentCount() { return QStringLiteral("select gen_id(CUR_INVENTARIZATION, 0) from RDB$DATABASE"); }

QString setCurrentCount()
{
    // gen_id can only add a step, so the step is the target minus the current value: current 7 and
    // :SET_INV_ID 0 give a step of -7, leaving 0.
    return QStringLiteral("select gen_id(CUR_INVENTARIZATION, cast(:SET_INV_ID as bigint) - gen_id(CUR_INVENTARIZATION, 0))"
                          " from RDB$DATABASE");
}

QString resumeCount()
{
    // The header row is the claim: a workstation resuming at the same time waits, then fails.
    return QStringLiteral("execute block (INV_ID integer = :INV_ID) returns (RUNNING bigint) as\n"
                          "begin\n"
                          "  update TBL_INVENTARIZATION_LIST set TYPE_LIST_TOVARS = TYPE_LIST_TOVARS where ID = :INV_ID;\n"
                          "  RUNNING = gen_id(CUR_INVENTARIZATION, 0);\n"
                          "  if (RUNNING = 0) then RUNNING = gen_id(CUR_INVENTARIZATION, INV_ID);\n"
                          "  suspend;\n"
                          "end");
}

QString unclosedCount()
{
    // Only the header with the highest ID is examined; archive rows carrying its INV_ID mean it
    // was closed, and then no row is returned.
    return QStringLiteral("select L.ID, L.DT_INVENTARIZATION from TBL_INVENTARIZATION_LIST L"
                          " where L.ID = (select max(ID) from TBL_INVENTARIZATION_LIST)"
                          " and not exists(select 1 from TBL_INVENTARIZATION_ARHIVE A where A.INV_ID = L.ID)");
}

QString fillFromBase()
{
    // Only the stock line id is written. Null balances count as 0, so a line with both null or
    // both 0 gets no row.
    return QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR) select ID from TBL_PRIHOD_DOC_LINES"
                          " where coalesce(QNT_BALANCE, 0) + coalesce(QNT_RESERVED, 0) > 0");
}

// Counts the whole working table, whatever INV_ID its rows carry.
QString sheetRowCount() { return QStringLiteral("select count(*) from TBL_INVENTARIZATION"); }

QString sheetTotals()
{
    // Rows with a REAL_BALANCE of 0 or null are left out of all three figures; coalesce gives 0
    // instead of null for the sums when no row qualifies.
    return QStringLiteral("select coalesce(sum(REAL_BALANCE * PRICE_ROZN), 0), coalesce(sum(REAL_BALANCE), 0), count(*)"
                          " from TBL_INVENTARIZATION where REAL_BALANCE > 0");
}

QString addToSheet()
{
    // Unlike sheetInsert, neither ID nor PRIHOD_DOC_TOVAR is given, so an imported row is tied to
    // no stock line.
    return QStringLiteral("insert into TBL_INVENTARIZATION (CUR_BALANCE, REAL_BALANCE, PRICE_DISTRIB, PRICE_ROZN, TRADE_NAME_ID,"
                          " FABR_NAME_ID, SERIES_TOVAR, GDATE, EAN13, FASOVKA) values (:CUR_BALANCE, :REAL_BALANCE, :PRICE_DISTRIB,"
                          " :PRICE_ROZN, :TRADE_NAME_ID, :FABR_NAME_ID, :SERIES_TOVAR, :GDATE, :EAN13, :FASOVKA)");
}

QString endCount() { return QStringLiteral("execute procedure END_INVENTARIZATION(:OSNOV_SPISANIE, :USER_ID)"); }

}
