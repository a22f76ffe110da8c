/*
 * Provides the stock-count tests' fixture on top of the stock database: one transaction held for
 * the screen, helpers that insert sheet rows and reference-name rows through that transaction, and
 * the SQL the screen lists the sheet with. Each insert ends with commitRetaining, which commits
 * the row while tr_ stays usable for the next statement.
 */
#include "tests/data/inventory/counting/CountingFixture.h"
#include "platform/db/Statement.h"

namespace countingtest {

// The @AND@ and @ByTradeNames@ markers are left in place for the filter to replace. Rows whose
// INV_ID is null or 0 form the working sheet. F is joined only so the maker name can take part in
// the ordering.
QString sheetSelect()
{
    return QStringLiteral("select I.ID, I.PRIHOD_DOC_TOVAR, I.CUR_BALANCE, I.REAL_BALANCE, I.PRICE_ROZN, I.SERIES_TOVAR,"
                          " I.EAN13, T.TRADE_NAME"
                          " from TBL_INVENTARIZATION I"
                          " left join TBL_TRADE_NAME T on T.SERVER_ID = I.TRADE_NAME_ID"
                          " left join TBL_FABR_NAME F on F.SERVER_ID = I.FABR_NAME_ID"
                          " where coalesce(I.INV_ID, 0) = 0 @AND@ @ByTradeNames@"
                          " order by T.TRADE_NAME, F.FABR_NAME, I.ID");
}

// tr_ attaches to the attachment of the StockDatabase base, which C++ constructs before any
// member.
CountingDatabase::CountingDatabase() : tr_(attachment()) {}

qint64 CountingDatabase::addSheetRow(int stockLineId)
{
    // The ID is drawn from the generator before the insert, so the same value goes into the row
    // and is returned.
    fb::Statement nextId(attachment(), tr_, QStringLiteral("select gen_id(GEN_TBL_INVENTARIZATION_ID, 1) from RDB$DATABASE"));
    const qint64 id = nextId.executeScalar().toLongLong();
    fb::Statement insert(attachment(), tr_, QStringLiteral("insert into TBL_INVENTARIZATION (ID, PRIHOD_DOC_TOVAR) values (:ID, :P)"));
    insert.setParam(QStringLiteral("ID"), id);
    insert.setParam(QStringLiteral("P"), stockLineId);
    insert.execute();
    tr_.commitRetaining();
    return id;
}

void CountingDatabase::addEtalon(const QString &ean13, const QString &tradeName, int tradeNameId, const QString &fabrName, int fabrNameId)
{
    // CODE and TRADE_NAME_ID both take the trade name ID through the single :TN_ID parameter.
    fb::Statement insert(attachment(), tr_,
                         QStringLiteral("insert into TBL_ETALON_NAMES (CODE, TRADE_NAME, TRADE_NAME_ID, FABR_NAME,"
                                        " FABR_NAME_ID, EAN13) values (:TN_ID, :TN, :TN_ID, :FN, :FN_ID, :EAN13)"));
    insert.setParam(QStringLiteral("TN_ID"), tradeNameId);
    insert.setParam(QStringLiteral("TN"), tradeName);
    insert.setParam(QStringLiteral("FN"), fabrName);
    insert.setParam(QStringLiteral("FN_ID"), fabrNameId);
    insert.setParam(QStringLiteral("EAN13"), ean13);
    insert.execute();
    tr_.commitRetaining();
}

QList<QVariantList> CountingDatabase::sheet()
{
    // Committing first makes the helpers' inserts part of what the read through database() can
    // see.
    tr_.commitRetaining();
    return database().rows(QStringLiteral("select ID, PRIHOD_DOC_TOVAR, REAL_BALANCE, TRADE_NAME_ID, FABR_NAME_ID, EAN13 from TBL_INVENTARIZATION"
                                          " where coalesce(INV_ID, 0) = 0 order by ID"));
}

}
