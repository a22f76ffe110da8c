/*
 * Prepares template copies for synchronisation tests: turns off the triggers of the stock and
 * receipt tables, fills them with fixed rows, and grants a second user rights on every user
 * object. Each function reads system tables or runs statements through TestDatabase, one committed
 * transaction per statement.
 */
#include "tests/sync/SyncFixture.h"

namespace synctest {

void disableRules(dbtest::TestDatabase &db)
{
    // Names are trimmed because the system column is CHAR and padded; the untrimmed name would not
    // fit into the ALTER statement.
    const auto triggers = db.rows(QStringLiteral("select trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and"
                                                 " RDB$RELATION_NAME in ('TBL_PRIHOD_DOC', 'TBL_PRIHOD_DOC_LINES', 'TBL_CHECK', 'TBL_CHECK_LINES')"));
    QStringList statements;
    for (const QVariantList &row : triggers)
        statements << QStringLiteral("alter trigger %1 inactive").arg(row.first().toString());
    db.execute(statements);
}

void seedExchangeData(dbtest::TestDatabase &db)
{
    // Triggers go off before the deletes and inserts so none of them changes or rejects the rows
    // written here.
    disableRules(db);
    db.execute({
        QStringLiteral("delete from TBL_CHECK_LINES"),
        QStringLiteral("delete from TBL_CHECK"),
        QStringLiteral("delete from TBL_PRIHOD_DOC_LINES"),
        QStringLiteral("delete from TBL_PRIHOD_DOC"),
        QStringLiteral("insert into TBL_PRIHOD_DOC (ID, DATA_DOC, DISTRIB_NAME) values (1, '2026-03-01', 'Поставщик|А')"),
        QStringLiteral("insert into TBL_PRIHOD_DOC (ID, DATA_DOC, DISTRIB_NAME) values (2, null, null)"),
        QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, PRICE_DISTR,"
                       " PRICE_ROZN, QNT_BALANCE, QNT_RESERVED, SERIES_TOVAR, EAN13, GDATE) values"
                       " (30, 1, 101, 201, 0.29, 4.35, 2.5, 0, 'A|B', '4601234567890', '2027-05-31')"),
        QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, QNT_BALANCE, QNT_RESERVED)"
                       " values (10, 2, -1, 3)"),
        QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT_BALANCE, QNT_RESERVED)"
                       " values (20, 1, 103, 0, 0)"),
        QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, PRICE_DISTR,"
                       " PRICE_ROZN, QNT_BALANCE, QNT_RESERVED, SERIES_TOVAR) values"
                       " (40, null, 102, 0, 1, 2, 0.3335, null, 'S\r\nT')"),
        QStringLiteral("insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, CONNECTION_ID) values"
                       " (5, '2026-12-10 10:00:00', 3, 0)"),
        QStringLiteral("insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, CONNECTION_ID) values"
                       " (3, '2026-12-10 12:00:00', 1, 0)"),
        QStringLiteral("insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, CONNECTION_ID) values"
                       " (7, '2026-12-10 09:00:00', 3, 0)"),
        QStringLiteral("insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, CONNECTION_ID) values"
                       " (9, '2026-12-09 23:59:59', 3, 0)"),
        QStringLiteral("insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, CONNECTION_ID) values (11, null, 3, 0)"),
        QStringLiteral("insert into TBL_CHECK_LINES (ID, CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_WITH_DISCOUNT, QNT_SALE)"
                       " values (52, 5, 30, 4.35, 0.3335)"),
        QStringLiteral("insert into TBL_CHECK_LINES (ID, CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_WITH_DISCOUNT, QNT_SALE)"
                       " values (51, 5, 40, 0.29, 1)"),
        QStringLiteral("insert into TBL_CHECK_LINES (ID, CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_WITH_DISCOUNT, QNT_SALE)"
                       " values (60, 3, 10, 1.5, 2)"),
        QStringLiteral("insert into TBL_CHECK_LINES (ID, CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_WITH_DISCOUNT, QNT_SALE)"
                       " values (90, 9, 30, 4.35, 1)"),
        QStringLiteral("insert into TBL_CHECK_LINES (ID, CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_WITH_DISCOUNT, QNT_SALE)"
                       " values (95, 11, 30, 4.35, 1)"),
    });
}

void grantEverythingTo(dbtest::TestDatabase &db, const QString &user)
{
    QStringList grants;
    // Covers every user relation, generator and procedure found in the system tables; names are
    // trimmed of CHAR padding before being put into the GRANT text.
    for (const QVariantList &row : db.rows(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0")))
        grants << QStringLiteral("grant all on %1 to %2").arg(row.first().toString(), user);
    for (const QVariantList &row : db.rows(QStringLiteral("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0")))
        grants << QStringLiteral("grant usage on generator %1 to %2").arg(row.first().toString(), user);
    for (const QVariantList &row : db.rows(QStringLiteral("select trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0")))
        grants << QStringLiteral("grant execute on procedure %1 to %2").arg(row.first().toString(), user);
    // All grants run at once, each in its own transaction; with no user objects the list is empty.
    db.execute(grants);
}

}
