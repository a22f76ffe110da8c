/*
 * Tests rules that the schema enforces on catalogue tables. These cover filling local names from
 * the reference catalogue, client ids and the change flag, the stamp on stock lines, inventory
 * sheet rows, and uniqueness of settings, grid layouts and passwords. Each test runs on its own
 * template copy through RulesFixture.
 */
#include "tests/data/db/RulesFixture.h"

#include "platform/db/Error.h"

using Catalogue = RulesFixture;

TEST_F(Catalogue, ReferenceCatalogueFillsTheLocalNames)
{
    // Both reference rows share trade id 10, yet one trade name is expected, holding the second
    // row's name, so the second row replaces the first. The maker with id 0 adds no maker row.
    exec(QStringLiteral("insert into TBL_ETALON_NAMES (CODE, TRADE_NAME, TRADE_NAME_ID, FABR_NAME, FABR_NAME_ID)"
                        " values (1, 'Но-шпа', 10, 'Хиноин', 20)"));
    exec(QStringLiteral("insert into TBL_ETALON_NAMES (CODE, TRADE_NAME, TRADE_NAME_ID, FABR_NAME, FABR_NAME_ID)"
                        " values (2, 'Но-шпа форте', 10, 'Без id', 0)"));
    EXPECT_EQ(text(QStringLiteral("select count(*) || '/' || max(TRADE_NAME) from TBL_TRADE_NAME where SERVER_ID = 10")), "1/Но-шпа форте");
    EXPECT_EQ(text(QStringLiteral("select count(*) || '/' || max(FABR_NAME) from TBL_FABR_NAME")), "1/Хиноин");
}

TEST_F(Catalogue, ClientsGetTheirIdsAndChangeFlag)
{
    // The row is expected to get the BASE_ID the sequence was set to, 12, and SERVER_ID 0 although
    // 99 was inserted.
    setSequence(QStringLiteral("BASE_ID"), 12);
    exec(QStringLiteral("insert into TBL_CLIENTS (SERVER_ID, NUM_CARD, NAME_CLIENT, CHANGED, BASE_ID)"
                        " values (99, '001', 'Иванов', 0, NULL)"));
    EXPECT_EQ(text(QStringLiteral("select ID || '/' || SERVER_ID || '/' || BASE_ID || '/' || CHANGED from TBL_CLIENTS")), QStringLiteral("1/0/12/0"));
    // SUM_CLIENT going from NULL to 5 leaves CHANGED at 0, while renaming the client sets it to 1.
    exec(QStringLiteral("update TBL_CLIENTS set SUM_CLIENT = 5"));
    EXPECT_EQ(integer(QStringLiteral("select CHANGED from TBL_CLIENTS")), 0); // from NULL does not count
    exec(QStringLiteral("update TBL_CLIENTS set NAME_CLIENT = 'Петров'"));
    EXPECT_EQ(integer(QStringLiteral("select CHANGED from TBL_CLIENTS")), 1);
}

TEST_F(Catalogue, StockLineStampChangesWithBalanceOrPriceOnly)
{
    addStock(1, "10");
    // The new line's stamp is expected to exceed 3136.
    const qlonglong first = db.scalar(QStringLiteral("select HISTORY_PRIHOD_ID from TBL_PRIHOD_DOC_LINES")).toLongLong();
    EXPECT_GT(first, 3136);
    // A series change keeps the stamp, a retail price change raises it. QNT_INV keeps the quantity
    // inserted, and nothing is reserved.
    exec(QStringLiteral("update TBL_PRIHOD_DOC_LINES set SERIES_TOVAR = 'A1'"));
    EXPECT_EQ(db.scalar(QStringLiteral("select HISTORY_PRIHOD_ID from TBL_PRIHOD_DOC_LINES")).toLongLong(), first);
    exec(QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = 13"));
    EXPECT_GT(db.scalar(QStringLiteral("select HISTORY_PRIHOD_ID from TBL_PRIHOD_DOC_LINES")).toLongLong(), first);
    EXPECT_EQ(text(QStringLiteral("select QNT_INV || '/' || QNT_RESERVED from TBL_PRIHOD_DOC_LINES")), "10.0000/0.0000");
}

TEST_F(Catalogue, SheetRowPointedAtAStockLineTakesItsBalanceAsCounted)
{
    addStock(1, "6");
    exec(QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR, REAL_BALANCE) values (0, 1)"));
    exec(QStringLiteral("update TBL_INVENTARIZATION set PRIHOD_DOC_TOVAR = 1"));
    EXPECT_EQ(text(QStringLiteral("select CUR_BALANCE || '/' || REAL_BALANCE || '/' || PRICE_ROZN || '/' || iif(DT_SAVED is null, 0, 1)"
                                  " from TBL_INVENTARIZATION")),
              "0.0000/6.0000/12.00/1");
    // A new sheet list gets ID 1 and a filled inventory date.
    exec(QStringLiteral("insert into TBL_INVENTARIZATION_LIST (TYPE_LIST_TOVARS) values (3)"));
    EXPECT_EQ(text(QStringLiteral("select ID || '/' || iif(DT_INVENTARIZATION is null, 0, 1) from TBL_INVENTARIZATION_LIST")), "1/1");
}

TEST_F(Catalogue, UniqueSettingsGridLayoutsAndPasswords)
{
    // A duplicate ('A', 'B') is refused, but ('a', 'B') is accepted, so the key compares
    // case-sensitively.
    exec(QStringLiteral("insert into TBL_PROG_PARAMS (ITEM_NAME, PARAM_NAME, VALUE_PARAM) values ('A', 'B', '1')"));
    EXPECT_THROW(exec(QStringLiteral("insert into TBL_PROG_PARAMS (ITEM_NAME, PARAM_NAME, VALUE_PARAM) values ('A', 'B', '2')")), fb::Error);
    exec(QStringLiteral("insert into TBL_PROG_PARAMS (ITEM_NAME, PARAM_NAME, VALUE_PARAM) values ('a', 'B', '2')"));
    exec(QStringLiteral("insert into TBL_GRID_PARAMS (COMP_NAME, GRID_NAME, GRID_XML) values ('PC', 'grid', '<a/>')"));
    // A second layout for the same computer and grid name is refused.
    EXPECT_THROW(exec(QStringLiteral("insert into TBL_GRID_PARAMS (COMP_NAME, GRID_NAME) values ('PC', 'grid')")), fb::Error);
    // Giving every user in the template the same password is expected to fail.
    EXPECT_THROW(exec(QStringLiteral("update TBL_USERS set PASSWORD_USER = 'same'")), fb::Error);
}
