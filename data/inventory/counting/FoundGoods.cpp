/*
 * Resolves a scanned barcode to trade and manufacturer names and lands the found-goods dialog's
 * entry on the working sheet. resolveBarcode tries the reference catalogue, then stock lines, then
 * the web-service variants via the caller's callbacks, storing a chosen variant's names locally;
 * loadBatches lists the batches to choose from; applyFoundEntry updates the sheet row of a chosen
 * stock line or adds a row, first creating local names with negative SERVER_IDs for names typed by
 * hand. The name writes commit retaining on the given transaction, which also commits anything
 * else pending in it.
 */
#include "data/inventory/counting/FoundGoods.h"
#include "data/inventory/counting/CountingRules.h"
#include "data/stock/StockSearch.h"
#include "data/text/TextUtils.h"
#include "data/webservice/BarcodeVariants.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace counting {
namespace {

// Here the barcode is compared as varchar(20); the stock-line queries cast it to varchar(13).
const char *const kFindInEtalon = "select first 1 TRADE_NAME, TRADE_NAME_ID, FABR_NAME, FABR_NAME_ID from TBL_ETALON_NAMES"
                                  " where EAN13 = cast(:EAN13 as varchar(20))";
// Newest document date first, ties by the higher document and line id, so "first 1" takes the
// latest line.
const char *const kFindInPrihod = "select first 1 T.TRADE_NAME, L.TRADE_NAME_ID, F.FABR_NAME, L.FABR_NAME_ID"
                                  " from TBL_PRIHOD_DOC_LINES L join TBL_PRIHOD_DOC D on D.ID = L.PRIHOD_DOC_ID"
                                  " left join TBL_TRADE_NAME T on T.SERVER_ID = L.TRADE_NAME_ID"
                                  " left join TBL_FABR_NAME F on F.SERVER_ID = L.FABR_NAME_ID"
                                  " where L.EAN13 = cast(:EAN13 as varchar(13))"
                                  " order by D.DATA_DOC desc, D.ID desc, L.ID desc";
// The first branch is a made-up new-batch row with the dialog's names, id 0, zero prices, fasovka
// 1 and today's date, so it sorts among today's lines and iif puts it before them. The name
// condition applies only when HAS_NAME is 1, with backslash as the LIKE escape character.
const char *const kBatches = "select DATA_DOC, TRADE_NAME, FABR_NAME, PRIHOD_LINE_ID, TRADE_NAME_ID, FABR_NAME_ID,"
                             "  SERIES_TOVAR, GDATE, PRICE_DISTR, PRICE_ROZN, FASOVKA, QNT_BALANCE from ("
                             " select current_date as DATA_DOC, cast(:TRADE_NAME as varchar(500)) as TRADE_NAME,"
                             "  cast(:FABR_NAME as varchar(500)) as FABR_NAME, 0 as PRIHOD_LINE_ID,"
                             "  cast(:TRADE_NAME_ID as integer) as TRADE_NAME_ID, cast(:FABR_NAME_ID as integer) as FABR_NAME_ID,"
                             "  cast(null as varchar(50)) as SERIES_TOVAR, cast(null as date) as GDATE,"
                             "  cast(0 as numeric(15,2)) as PRICE_DISTR, cast(0 as numeric(15,2)) as PRICE_ROZN, 1 as FASOVKA,"
                             "  cast(0 as numeric(15,4)) as QNT_BALANCE from RDB$DATABASE"
                             " union all"
                             " select D.DATA_DOC, T.TRADE_NAME, F.FABR_NAME, L.ID, L.TRADE_NAME_ID, L.FABR_NAME_ID,"
                             "  L.SERIES_TOVAR, L.GDATE, L.PRICE_DISTR, L.PRICE_ROZN, L.FASOVKA, L.QNT_BALANCE"
                             " from TBL_PRIHOD_DOC_LINES L join TBL_PRIHOD_DOC D on D.ID = L.PRIHOD_DOC_ID"
                             " left join TBL_TRADE_NAME T on T.SERVER_ID = L.TRADE_NAME_ID"
                             " left join TBL_FABR_NAME F on F.SERVER_ID = L.FABR_NAME_ID"
                             " where L.EAN13 = cast(:EAN13 as varchar(13))"
                             "  or (cast(:HAS_NAME as integer) = 1 and lower(T.TRADE_NAME) like cast(:NAME_PATTERN as varchar(1000)) escape '\\')"
                             ") order by DATA_DOC desc, iif(PRIHOD_LINE_ID = 0, 0, 1), PRIHOD_LINE_ID";

// Expects columns in the order trade name, its id, manufacturer name, its id; toInt turns a null
// id into 0. Only the first row is read before the cursor is closed.
std::optional<FoundName> firstName(fb::Statement &select)
{
    select.execute();
    std::optional<FoundName> found;
    if (select.next())
        found = FoundName{select.value(0).toString(), select.value(1).toInt(), select.value(2).toString(), select.value(3).toInt()};
    select.close();
    return found;
}

void upsertName(fb::Attachment &db, fb::Transaction &tr, const QString &table, const QString &column, int length, int serverId, const QString &name)
{
    // Table and column are spliced into the text from the fixed wrappers below; only the values
    // are bound. "matching (SERVER_ID)" replaces the name of an existing id instead of adding a
    // row.
    fb::Statement upsert(db, tr,
                         QStringLiteral("update or insert into %1 (SERVER_ID, %2) values (:SERVER_ID, :NAME)"
                                        " matching (SERVER_ID)")
                             .arg(table, column));
    upsert.setParam(QStringLiteral("SERVER_ID"), serverId);
    upsert.setParam(QStringLiteral("NAME"), name.left(length));
    upsert.execute();
    // Commits everything pending in tr, not only this upsert.
    tr.commitRetaining();
}

int ensureLocalName(fb::Attachment &db, fb::Transaction &tr, const QString &table, const QString &column, const QString &generator, int length,
                    const QString &name)
{
    // Trimmed and cut before both the lookup and the insert, so a stored name is exactly the text
    // it is later matched against.
    const QString cut = name.trimmed().left(length);
    fb::Statement find(db, tr,
                       QStringLiteral("select first 1 SERVER_ID from %1 where SERVER_ID is not null and"
                                      " upper(trim(%2)) = upper(cast(:NAME as varchar(%3))) order by ID")
                           .arg(table, column)
                           .arg(length));
    find.setParam(QStringLiteral("NAME"), cut);
    const QVariant existing = find.executeScalar();
    // A null or 0 SERVER_ID counts as no match and a new name is created.
    if (!existing.isNull() && existing.toInt() != 0)
        return existing.toInt();
    fb::Statement nextId(db, tr, QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(generator));
    const int id = nextId.executeScalar().toInt();
    fb::Statement insert(db, tr, QStringLiteral("insert into %1 (ID, SERVER_ID, %2) values (:ID, :SERVER_ID, :NAME)").arg(table, column));
    insert.setParam(QStringLiteral("ID"), id);
    // The local name's SERVER_ID is the negated row id: generator value 57 gives SERVER_ID -57,
    // which is also returned.
    insert.setParam(QStringLiteral("SERVER_ID"), -id);
    insert.setParam(QStringLiteral("NAME"), cut);
    insert.execute();
    tr.commitRetaining();
    return -id;
}

}

std::optional<FoundName> findInEtalon(fb::Attachment &db, fb::Transaction &tr, const QString &ean13)
{
    fb::Statement select(db, tr, QString::fromLatin1(kFindInEtalon));
    select.setParam(QStringLiteral("EAN13"), ean13);
    return firstName(select);
}

std::optional<FoundName> findInPrihod(fb::Attachment &db, fb::Transaction &tr, const QString &ean13)
{
    fb::Statement select(db, tr, QString::fromLatin1(kFindInPrihod));
    select.setParam(QStringLiteral("EAN13"), ean13);
    return firstName(select);
}

FoundName resolveBarcode(fb::Attachment &db, fb::Transaction &tr, const QString &ean13, const LoadVariants &load, const ChooseVariant &choose,
                         NameSource *source)
{
    // Writes only when the caller passed a pointer.
    auto report = [source](NameSource s) {
        if (source)
            *source = s;
    };
    if (auto found = findInEtalon(db, tr, ean13)) {
        report(NameSource::Catalogue);
        return *found;
    }
    if (auto found = findInPrihod(db, tr, ean13)) {
        report(NameSource::StockLine);
        return *found;
    }
    // Set before the web lookup, so an empty variant list or a Cancel still reports None.
    report(NameSource::None);
    const QList<webservice::EanVariant> variants = load(ean13);
    // A default FoundName: empty names and ids 0.
    if (variants.isEmpty())
        return {};
    const std::optional<webservice::EanVariant> chosen = choose(variants);
    if (!chosen)
        return {};
    report(NameSource::WebService);
    // Cut before storing, so the returned names equal what upsertName writes.
    FoundName name{chosen->tradeName.left(kTradeNameLength), chosen->tradeNameId, chosen->fabrName.left(kFabrNameLength), chosen->fabrNameId};
    upsertTradeName(db, tr, name.tradeNameId, name.tradeName);
    upsertFabrName(db, tr, name.fabrNameId, name.fabrName);
    return name;
}

void upsertTradeName(fb::Attachment &db, fb::Transaction &tr, int serverId, const QString &name)
{
    upsertName(db, tr, QStringLiteral("TBL_TRADE_NAME"), QStringLiteral("TRADE_NAME"), kTradeNameLength, serverId, name);
}

void upsertFabrName(fb::Attachment &db, fb::Transaction &tr, int serverId, const QString &name)
{
    upsertName(db, tr, QStringLiteral("TBL_FABR_NAME"), QStringLiteral("FABR_NAME"), kFabrNameLength, serverId, name);
}

int ensureLocalTradeName(fb::Attachment &db, fb::Transaction &tr, const QString &name)
{
    return ensureLocalName(db, tr, QStringLiteral("TBL_TRADE_NAME"), QStringLiteral("TRADE_NAME"), QStringLiteral("GEN_TBL_TRADE_NAME_ID"), kTradeNameLength,
                           name);
}

int ensureLocalFabrName(fb::Attachment &db, fb::Transaction &tr, const QString &name)
{
    return ensureLocalName(db, tr, QStringLiteral("TBL_FABR_NAME"), QStringLiteral("FABR_NAME"), QStringLiteral("GEN_TBL_FABR_NAME_ID"), kFabrNameLength, name);
}

QList<Batch> loadBatches(fb::Attachment &db, fb::Transaction &tr, const QString &ean13, const FoundName &name)
{
    fb::Statement select(db, tr, QString::fromLatin1(kBatches));
    // Cut to 500 to fit the varchar(500) casts of the new-batch row.
    select.setParam(QStringLiteral("TRADE_NAME"), name.tradeName.left(500));
    select.setParam(QStringLiteral("FABR_NAME"), name.fabrName.left(500));
    select.setParam(QStringLiteral("TRADE_NAME_ID"), name.tradeNameId);
    select.setParam(QStringLiteral("FABR_NAME_ID"), name.fabrNameId);
    // An empty barcode is bound as null; the equality then never holds and only the name condition
    // can find lines.
    select.setParam(QStringLiteral("EAN13"), ean13.isEmpty() ? QVariant() : QVariant(ean13));
    // 0 switches the name condition off, so an empty name does not match every line through the
    // pattern.
    select.setParam(QStringLiteral("HAS_NAME"), name.tradeName.isEmpty() ? 0 : 1);
    select.setParam(QStringLiteral("NAME_PATTERN"), stock::containsLikePattern(name.tradeName.toLower()));
    select.execute();
    QList<Batch> batches;
    while (select.next()) {
        Batch b;
        b.dataDoc = select.value(0).toDate();
        b.tradeName = select.value(1).toString();
        b.fabrName = select.value(2).toString();
        b.prihodLineId = select.value(3).toInt();
        b.tradeNameId = select.value(4).toInt();
        b.fabrNameId = select.value(5).toInt();
        b.series = select.value(6).toString();
        const QDate gdate = select.value(7).toDate();
        // Stored as dd.MM.yyyy text; a null date becomes an empty string.
        b.gdate = gdate.isValid() ? gdate.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        b.priceDistr = select.value(8).toDouble();
        b.priceRozn = select.value(9).toDouble();
        // A null pack size reads as 1.
        b.fasovka = select.value(10).isNull() ? 1 : select.value(10).toInt();
        b.qntBalance = select.value(11).toDouble();
        batches.append(b);
    }
    select.close();
    return batches;
}

NewSheetRow rowOfEntry(const FoundEntry &entry)
{
    NewSheetRow row;
    row.prihodDocTovar = entry.prihodLineId;
    row.realBalance = entry.countedQuantity;
    // Prices are parsed accepting either decimal separator.
    row.priceDistrib = StrToFloatAnySep(entry.priceDistrib);
    row.priceRozn = StrToFloatAnySep(entry.priceRozn);
    row.tradeNameId = entry.name.tradeNameId;
    row.fabrNameId = entry.name.fabrNameId;
    row.series = entry.series;
    // Text in any other format gives an invalid QDate.
    row.gdate = QDate::fromString(entry.gdate.trimmed(), QStringLiteral("dd.MM.yyyy"));
    row.ean13 = entry.ean13;
    // An unreadable pack size becomes 1.
    row.fasovka = intOr(entry.fasovka, 1);
    return row;
}

FoundOutcome applyFoundEntry(fb::Attachment &db, fb::Transaction &tr, FoundEntry entry, qint64 *rowId)
{
    SheetRows sheet(db, tr);
    // A chosen stock line already on the sheet is updated even to a quantity of 0, before the zero
    // check below.
    if (entry.prihodLineId != 0) {
        if (const auto id = sheet.findByPrihod(entry.prihodLineId)) {
            sheet.setRealBalance(*id, entry.countedQuantity);
            if (rowId)
                *rowId = *id;
            return FoundOutcome::Updated;
        }
    }
    // Without an existing row a quantity of 0 writes nothing.
    if (entry.countedQuantity == 0)
        return FoundOutcome::Nothing;
    if (entry.prihodLineId == 0) {
        if (entry.name.tradeName.trimmed().isEmpty())
            return FoundOutcome::NoName;
        // An id of 0 or below covers both a hand-typed name (-1) and a failed lookup (0).
        if (entry.name.tradeNameId <= 0)
            entry.name.tradeNameId = ensureLocalTradeName(db, tr, entry.name.tradeName);
        // A blank manufacturer is stored as id 0 rather than as a new local name.
        if (entry.name.fabrName.trimmed().isEmpty())
            entry.name.fabrNameId = 0;
        else if (entry.name.fabrNameId <= 0)
            entry.name.fabrNameId = ensureLocalFabrName(db, tr, entry.name.fabrName);
    }
    // A stock line without a sheet row is added here with the entry's ids as given, without
    // creating local names.
    const qint64 id = sheet.insert(rowOfEntry(entry));
    if (rowId)
        *rowId = id;
    return FoundOutcome::Added;
}

}
