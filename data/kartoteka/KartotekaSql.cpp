/*
 * Builds the SQL text for the goods screen and opens statements with it: the card file grouped by
 * trade name and maker, the sales journal of receipt lines, and the movement of one trade name.
 * Each open function first calls setSql with text from its builder, then binds only the parameters
 * that text contains, then executes. The builder and the open function decide which conditions
 * apply with the same tests, so the two must change together. The name filter is a
 * case-insensitive substring match of FIND_NAME against the lowered trade name. Two helpers format
 * the kind and quantity of a movement row.
 */
#include "data/kartoteka/KartotekaSql.h"
#include "platform/db/Statement.h"

namespace kartotekasql {
namespace {

// The parameter name is shared by the SQL text and setParam.
const QString kFindName = QStringLiteral("FIND_NAME");

// The bound text is lower-cased by nameFilter and the column by lower(), so with "vit" bound,
// "Vitamin C" matches. The cast gives the parameter a type inside position().
QString nameCondition(const char *column) { return QStringLiteral("position(cast(:FIND_NAME as varchar(1000)) in lower(%1)) > 0").arg(QLatin1String(column)); }

} // namespace

// For example, "  Vit C " becomes "vit c".
QString nameFilter(const QString &typed) { return typed.trimmed().toLower(); }

QString kartoteka(bool byName, bool inStock)
{
    // The left joins keep stock lines whose catalogue name, maker or document row is missing;
    // names and makers are joined on SERVER_ID.
    QString sql = QStringLiteral("select PL.TRADE_NAME_ID, PL.FABR_NAME_ID, TN.TRADE_NAME, FN.FABR_NAME,\n"
                                 "  sum(PL.QNT) as QNT_PRIHOD, sum(PL.QNT_BALANCE) as QNT_BALANCE,\n"
                                 "  sum(PL.QNT_RESERVED) as QNT_RESERVED, min(PL.PRICE_DISTR) as MIN_DISTR_PRICE,\n"
                                 "  min(PL.PRICE_ROZN) as MIN_ROZN_PRICE, min(PD.DATA_DOC) as FIRST_PRIHOD,\n"
                                 "  max(PD.DATA_DOC) as LAST_PRIHOD, count(PD.ID) as COUNT_PRIHOD\n"
                                 "from TBL_PRIHOD_DOC_LINES PL\n"
                                 "  left join TBL_TRADE_NAME TN on TN.SERVER_ID = PL.TRADE_NAME_ID\n"
                                 "  left join TBL_FABR_NAME FN on FN.SERVER_ID = PL.FABR_NAME_ID\n"
                                 "  left join TBL_PRIHOD_DOC PD on PD.ID = PL.PRIHOD_DOC_ID\n");
    // Lines without a catalogue name have a null TRADE_NAME; position() then yields null, so the
    // condition excludes them.
    if (byName)
        sql += QStringLiteral("where ") + nameCondition("TN.TRADE_NAME") + QLatin1Char('\n');
    sql += QStringLiteral("group by PL.TRADE_NAME_ID, PL.FABR_NAME_ID, TN.TRADE_NAME, FN.FABR_NAME\n");
    if (inStock)
        sql += QStringLiteral("having coalesce(sum(PL.QNT_BALANCE), 0) + coalesce(sum(PL.QNT_RESERVED), 0) > 0\n");
    sql += QStringLiteral("order by TN.TRADE_NAME, FN.FABR_NAME");
    return sql;
}

void openKartoteka(fb::Statement &statement, const QString &typedFilter, bool inStock)
{
    const QString name = nameFilter(typedFilter);
    // A blank or all-space filter adds no condition and binds nothing.
    statement.setSql(kartoteka(!name.isEmpty(), inStock));
    if (!name.isEmpty())
        statement.setParam(kFindName, name);
    statement.execute();
}

QString sales(const SalesFilter &filter)
{
    // The left join from TBL_CHECK keeps a receipt without lines as one row of nulls. In the B
    // subquery only positive balances are summed per name and maker, so balances 5 and -2 give 5.
    // PAIR_ROW numbers the rows within each name-and-maker group by receipt id, then line id.
    QString sql = QStringLiteral("select TN.TRADE_NAME, FN.FABR_NAME, CL.QNT_SALE,\n"
                                 "  coalesce(B.QNT_BALANCE, 0) as QNT_BALANCE, PL.QNT_RESERVED, CL.PRICE_WITH_DISCOUNT,\n"
                                 "  cast(CL.QNT_SALE * CL.PRICE_WITH_DISCOUNT as numeric(15, 2)) as SUM_LINE,\n"
                                 "  C.DT_CHECK, C.ID as NUM_CHECK, PL.TRADE_NAME_ID, PL.FABR_NAME_ID,\n"
                                 "  row_number() over (partition by PL.TRADE_NAME_ID, PL.FABR_NAME_ID\n"
                                 "    order by TN.TRADE_NAME, PL.TRADE_NAME_ID, FN.FABR_NAME, PL.FABR_NAME_ID, C.ID, CL.ID) as PAIR_ROW\n"
                                 "from TBL_CHECK C\n"
                                 "  left join TBL_CHECK_LINES CL on CL.CHECK_ID = C.ID\n"
                                 "  left join TBL_PRIHOD_DOC_LINES PL on PL.ID = CL.PRIHOD_DOC_TOVAR\n"
                                 "  left join TBL_TRADE_NAME TN on TN.SERVER_ID = PL.TRADE_NAME_ID\n"
                                 "  left join TBL_FABR_NAME FN on FN.SERVER_ID = PL.FABR_NAME_ID\n"
                                 "  left join (select S.TRADE_NAME_ID, S.FABR_NAME_ID,\n"
                                 "      sum(iif(S.QNT_BALANCE > 0, S.QNT_BALANCE, 0)) as QNT_BALANCE\n"
                                 "    from TBL_PRIHOD_DOC_LINES S group by S.TRADE_NAME_ID, S.FABR_NAME_ID) B\n"
                                 // A stock line may have no maker (or no name): its group is still its own.
                                 "    on PL.ID is not null and B.TRADE_NAME_ID is not distinct from PL.TRADE_NAME_ID\n"
                                 "      and B.FABR_NAME_ID is not distinct from PL.FABR_NAME_ID\n"
                                 "where 1 = 1\n");
    if (filter.from.isValid())
        sql += QStringLiteral("  and cast(C.DT_CHECK as date) >= :DATE_FROM\n");
    if (filter.to.isValid())
        sql += QStringLiteral("  and cast(C.DT_CHECK as date) <= :DATE_TO\n");
    // The same nameFilter test as in openSales, so the condition and its binding always appear
    // together.
    if (!nameFilter(filter.name).isEmpty())
        sql += QStringLiteral("  and ") + nameCondition("TN.TRADE_NAME") + QLatin1Char('\n');
    const QString order = QStringLiteral("order by TRADE_NAME, TRADE_NAME_ID, FABR_NAME, FABR_NAME_ID");
    if (!filter.endedOnly)
        return QStringLiteral("select * from (\n") + sql + QStringLiteral(") ") + order;
    // One row per sold product whose summed balance is 0.
    return QStringLiteral("select * from (\n") + sql + QStringLiteral(") where PAIR_ROW = 1 and QNT_SALE is not null and QNT_BALANCE = 0\n") + order;
}

void openSales(fb::Statement &statement, const SalesFilter &filter)
{
    statement.setSql(sales(filter));
    // Binds exactly the parameters that sales() added for the same filter.
    if (filter.from.isValid())
        statement.setParam(QStringLiteral("DATE_FROM"), filter.from);
    if (filter.to.isValid())
        statement.setParam(QStringLiteral("DATE_TO"), filter.to);
    const QString name = nameFilter(filter.name);
    if (!name.isEmpty())
        statement.setParam(kFindName, name);
    statement.execute();
}

QString movements()
{
    // Stock lines appear as receipts (MOVE_KIND 0, TYPE_DOC 0). Receipt lines appear with TYPE_DOC
    // -1 for a negative receipt id, else 1. The casts give both branches the same column types.
    // The inner join drops receipt lines with no stock line. The order is date, then receipts
    // before sales on the same day, then TYPE_DOC descending. NAME_CLIENT is empty without a pay
    // type, else "client/pay".
    return QStringLiteral("select 0 as MOVE_KIND, PD.DATA_DOC, cast(PD.NUM_DOC as varchar(50)) as NUM_DOC,\n"
                          "  PL.QNT as QNT_PRIHOD, cast(0 as numeric(15, 4)) as QNT_RASHOD, 0 as TYPE_DOC,\n"
                          "  PL.PRICE_DISTR, PL.PRICE_ROZN, PL.SERIES_TOVAR, PL.GDATE,\n"
                          "  cast(PD.DISTRIB_NAME as varchar(250)) as NAME_CLIENT, 0 as CUR_OSTATOK\n"
                          "from TBL_PRIHOD_DOC_LINES PL\n"
                          "  left join TBL_PRIHOD_DOC PD on PD.ID = PL.PRIHOD_DOC_ID\n"
                          "where PL.TRADE_NAME_ID = :TRADE_NAME_ID\n"
                          "union all\n"
                          "select 1, cast(C.DT_CHECK as date), cast(C.ID as varchar(50)),\n"
                          "  cast(0 as numeric(15, 4)), CL.QNT_SALE, iif(C.ID < 0, -1, 1),\n"
                          "  PL.PRICE_DISTR, CL.PRICE_WITH_DISCOUNT, PL.SERIES_TOVAR, PL.GDATE,\n"
                          "  cast(iif(TP.NAME_PAY is null, '',\n"
                          "    trim(coalesce(CC.NAME_CLIENT, '')) || '/' || trim(TP.NAME_PAY)) as varchar(250)), 0\n"
                          "from TBL_CHECK_LINES CL\n"
                          "  join TBL_PRIHOD_DOC_LINES PL on PL.ID = CL.PRIHOD_DOC_TOVAR\n"
                          "  left join TBL_CHECK C on C.ID = CL.CHECK_ID\n"
                          "  left join TBL_CLIENTS CC on C.CLIENT_ID <> 0 and CC.ID = C.CLIENT_ID\n"
                          "  left join TBL_TYPES_PAY TP on TP.ID = C.TYPE_PAY\n"
                          "where PL.TRADE_NAME_ID = :TRADE_NAME_ID\n"
                          "order by 2, 1, 6 desc");
}

QString movementKindText(int typeDoc)
{
    switch (typeDoc) {
    case -1: return QStringLiteral("Списание");
    case 0: return QStringLiteral("Приход");
    case 1: return QStringLiteral("Расход");
    // Any other TYPE_DOC gets empty text.
    default: return {};
    }
}

QString movementQuantityText(double quantity, const QLocale &locale)
{
    // The negated test also returns empty text for NaN as well as for 0 and negative values.
    if (!(quantity > 0))
        return {};
    QLocale l = locale;
    // Without group separators, 1234.5 becomes "1234.500" in the C locale and "1234,500" in a
    // Russian one.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(quantity, 'f', 3);
}

} // namespace kartotekasql
