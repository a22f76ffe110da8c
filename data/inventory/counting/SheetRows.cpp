/*
 * Reads and writes rows of TBL_INVENTARIZATION through statements on one attachment and one
 * transaction, both held by reference. Lookups return the lowest-ID working-sheet row or nothing.
 * Each write executes one statement and then commits retaining, so the change is durable while the
 * transaction stays open for the next call.
 */
#include "data/inventory/counting/SheetRows.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace counting {
namespace {

QVariant textOrNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// Takes column 0 of the first row, if there is one, and closes the cursor before returning; no row
// gives an empty optional.
std::optional<qint64> firstId(fb::Statement &select)
{
    select.execute();
    std::optional<qint64> id;
    if (select.next())
        id = select.value(0).toLongLong();
    select.close();
    return id;
}

}

std::optional<qint64> SheetRows::findByPrihod(int prihodDocTovar)
{
    // coalesce makes a NULL INV_ID count as the working sheet just as 0 does, and first 1 with
    // order by ID picks the lowest-ID row when a stock line has several.
    fb::Statement select(db_, tr_,
                         QStringLiteral("select first 1 ID from TBL_INVENTARIZATION"
                                        " where coalesce(INV_ID, 0) = 0 and PRIHOD_DOC_TOVAR = :ID order by ID"));
    select.setParam(QStringLiteral("ID"), prihodDocTovar);
    return firstId(select);
}

std::optional<qint64> SheetRows::findByEan13(const QString &ean13)
{
    fb::Statement select(db_, tr_,
                         QStringLiteral("select first 1 ID from TBL_INVENTARIZATION"
                                        " where coalesce(INV_ID, 0) = 0 and EAN13 = cast(:EAN13 as varchar(13)) order by ID"));
    select.setParam(QStringLiteral("EAN13"), ean13);
    return firstId(select);
}

QString SheetRows::updateRealBalanceSql() { return QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = :REAL_BALANCE where ID = :ID"); }

void SheetRows::addToRealBalance(qint64 id, double delta)
{
    // coalesce makes an uncounted NULL start from 0, so adding 1 gives 1 rather than NULL; the
    // delta is cast to numeric(15,4) on the server.
    fb::Statement update(db_, tr_,
                         QStringLiteral("update TBL_INVENTARIZATION"
                                        " set REAL_BALANCE = coalesce(REAL_BALANCE, 0) + cast(:DELTA as numeric(15,4))"
                                        " where ID = :ID"));
    update.setParam(QStringLiteral("DELTA"), delta);
    update.setParam(QStringLiteral("ID"), id);
    update.execute();
    commit();
}

void SheetRows::setRealBalance(qint64 id, double value)
{
    fb::Statement update(db_, tr_, updateRealBalanceSql());
    update.setParam(QStringLiteral("REAL_BALANCE"), value);
    update.setParam(QStringLiteral("ID"), id);
    update.execute();
    commit();
}

void SheetRows::setEan13(qint64 id, const QString &ean13)
{
    fb::Statement update(db_, tr_, QStringLiteral("update TBL_INVENTARIZATION set EAN13 = :EAN13 where ID = :ID"));
    // An empty barcode is stored as NULL, not as an empty string.
    update.setParam(QStringLiteral("EAN13"), textOrNull(ean13));
    update.setParam(QStringLiteral("ID"), id);
    update.execute();
    commit();
}

qint64 SheetRows::insert(const NewSheetRow &row)
{
    // The id is drawn from the generator first so the insert can name it and the caller gets it
    // back; Firebird generators advance outside the transaction, so a failed insert still uses up
    // that number.
    fb::Statement nextId(db_, tr_, QStringLiteral("select gen_id(GEN_TBL_INVENTARIZATION_ID, 1) from RDB$DATABASE"));
    const qint64 id = nextId.executeScalar().toLongLong();
    fb::Statement insert(db_, tr_,
                         QStringLiteral("insert into TBL_INVENTARIZATION (ID, PRIHOD_DOC_TOVAR, CUR_BALANCE, REAL_BALANCE,"
                                        " PRICE_DISTRIB, PRICE_ROZN, TRADE_NAME_ID, FABR_NAME_ID, SERIES_TOVAR, GDATE, EAN13, FASOVKA)"
                                        " values (:ID, :PRIHOD_DOC_TOVAR, 0, :REAL_BALANCE, :PRICE_DISTRIB, :PRICE_ROZN, :TRADE_NAME_ID,"
                                        " :FABR_NAME_ID, :SERIES_TOVAR, :GDATE, :EAN13, :FASOVKA)"));
    insert.setParam(QStringLiteral("ID"), id);
    insert.setParam(QStringLiteral("PRIHOD_DOC_TOVAR"), row.prihodDocTovar);
    insert.setParam(QStringLiteral("REAL_BALANCE"), row.realBalance);
    insert.setParam(QStringLiteral("PRICE_DISTRIB"), row.priceDistrib);
    insert.setParam(QStringLiteral("PRICE_ROZN"), row.priceRozn);
    insert.setParam(QStringLiteral("TRADE_NAME_ID"), row.tradeNameId);
    insert.setParam(QStringLiteral("FABR_NAME_ID"), row.fabrNameId);
    insert.setParam(QStringLiteral("SERIES_TOVAR"), textOrNull(row.series));
    // An invalid date, such as a default-constructed QDate, is written as NULL.
    insert.setParam(QStringLiteral("GDATE"), row.gdate.isValid() ? QVariant(row.gdate) : QVariant());
    insert.setParam(QStringLiteral("EAN13"), textOrNull(row.ean13));
    insert.setParam(QStringLiteral("FASOVKA"), row.fasovka);
    insert.execute();
    commit();
    return id;
}

void SheetRows::setAllRealBalance(bool toBook)
{
    // There is no where clause, so every row of TBL_INVENTARIZATION is set: CUR_BALANCE is copied
    // when toBook, and 0 is written otherwise.
    fb::Statement update(db_, tr_,
                         toBook ? QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = CUR_BALANCE")
                                : QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = 0"));
    update.execute();
    commit();
}

// commitRetaining makes the write durable while keeping the transaction and its statements usable
// for the following calls.
void SheetRows::commit() { tr_.commitRetaining(); }

}
