/*
 * Tests the stock snapshot that the shared fill script builds in TBL_ASSORTIMENT from the stock
 * lines and their names, and how user passwords are stored, looked up and converted. The Snapshot
 * tests set up lines and names with RulesFixture's helpers, run the fill once or more, and check
 * which rows it holds, their joined names and their record versions. The Users tests read the two
 * users the fixture seeds, whose passwords are "1" and "2", and rebuild the old plain-text
 * password column to check the conversion and that it can run again.
 */
#include "tests/data/db/RulesFixture.h"

#include "data/db/PasswordHash.h"
#include "data/db/UData.h"
#include "data/db/UserPasswords.h"

using Snapshot = RulesFixture;

namespace {

// The fill script runs as one statement; running it on a filled snapshot is a rebuild rather than
// a fresh fill.
void fillSnapshot(dbtest::TestDatabase &db) { db.execute(QString::fromUtf8(sharedsql::kFillAssortiment)); }

}

// The expected flags follow a bound of half a part, 0.5 / FASOVKA. With FASOVKA 6 the bound is
// about 0.0833, so 0.1667 shows and 0.05 does not. With 10 the bound is 0.05: 0.05 is not above
// it, 0.1 is. A NULL or 0 FASOVKA gives a bound of 0, so 2 shows while 0 and -1 do not.
TEST_F(Snapshot, HoldsStockLinesAboveHalfAPart)
{
    exec(QStringLiteral("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME, MNN_NAME) values (1, 'Анальгин', 'Метамизол')"));
    exec(QStringLiteral("insert into TBL_FABR_NAME (SERVER_ID, FABR_NAME) values (1, 'Фармстандарт')"));
    // Quantities and part sizes are SQL literal text, so "NULL" reaches the line as a null.
    const struct
    {
        int id;
        const char *qnt;
        const char *fasovka;
        bool shown;
    } lines[] = {
        {1, "2", "NULL", true},     {2, "0", "NULL", false},   {3, "0.1667", "6", true}, // one part of six
        {4, "0.0500", "6", false},                                                       // less than half a part
        {5, "0.0500", "10", false}, {6, "0.1000", "10", true}, {7, "-1", "0", false},
    };
    for (const auto &line : lines)
        addStock(line.id, QString::fromLatin1(line.qnt), QStringLiteral("1"), QStringLiteral("2"), 0, QString::fromLatin1(line.fasovka));
    // Every line points to trade name catalogue id 1, so row 1 can be checked for the joined
    // trade, MNN and maker names.
    exec(QStringLiteral("update TBL_PRIHOD_DOC_LINES set TRADE_NAME_ID = 1"));
    fillSnapshot(db);
    for (const auto &line : lines) {
        SCOPED_TRACE(line.id);
        // Counting per ID checks that each line gives exactly one row or none.
        EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_ASSORTIMENT where ID = %1").arg(line.id)), line.shown ? 1 : 0);
    }
    EXPECT_EQ(text(QStringLiteral("select TRADE_NAME || '/' || MNN_NAME || '/' || FABR_NAME from TBL_ASSORTIMENT where ID = 1")),
              "Анальгин/Метамизол/Фармстандарт");
}

// A rebuild of a filled snapshot gives what a fresh one gives, and leaves the rows of
// unchanged lines as they were.
TEST_F(Snapshot, RebuildTouchesOnlyTheChangedLines)
{
    exec(QStringLiteral("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (1, 'Анальгин')"));
    exec(QStringLiteral("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (2, 'Цитрамон')"));
    for (int id = 1; id <= 5; ++id)
        addStock(id, QStringLiteral("5"));
    exec(QStringLiteral("update TBL_PRIHOD_DOC_LINES set TRADE_NAME_ID = iif(ID = 4, 2, 1)"));
    fillSnapshot(db);
    // A row's record version moves whenever the row is rewritten, so an equal version shows the
    // rebuild left it alone.
    const auto versions = [this] { return db.rows(QStringLiteral("select ID, RDB$RECORD_VERSION from TBL_ASSORTIMENT order by ID")); };
    const QList<QVariantList> before = versions();
    ASSERT_EQ(before.size(), 5);

    exec(QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = 99 where ID = 1"));
    exec(QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 0 where ID = 2"));
    exec(QStringLiteral("delete from TBL_PRIHOD_DOC_LINES where ID = 3"));
    exec(QStringLiteral("update TBL_TRADE_NAME set TRADE_NAME = 'Цитрамон П' where SERVER_ID = 2"));
    addStock(6, QStringLiteral("1"));
    fillSnapshot(db);
    const QString everything = QStringLiteral("select ID, TRADE_NAME_ID, TRADE_NAME, FABR_NAME_ID, FABR_NAME, PRICE_DISTR, PRICE_ROZN, QNT_BALANCE, EAN13,"
                                              " SERIES, GDATE, MNN_NAME, IS_GNVLS, HISTORY_ID from TBL_ASSORTIMENT order by ID");
    const QList<QVariantList> rebuilt = db.rows(everything);
    const QList<QVariantList> after = versions();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ((QList<QVariant>{after[0][0], after[1][0], after[2][0], after[3][0]}), (QList<QVariant>{1, 4, 5, 6}));
    // after holds IDs 1, 4, 5, 6 while before held 1 to 5, so after[1] pairs with before[3] (ID 4)
    // and after[2] with before[4] (ID 5).
    EXPECT_NE(after[0][1], before[0][1]); // the new price
    EXPECT_NE(after[1][1], before[3][1]); // the new name
    EXPECT_EQ(after[2][1], before[4][1]); // unchanged
    EXPECT_EQ(text(QStringLiteral("select PRICE_ROZN || '/' || (select TRADE_NAME from TBL_ASSORTIMENT where ID = 4)"
                                  " from TBL_ASSORTIMENT where ID = 1")),
              "99.00/Цитрамон П");

    // An emptied snapshot filled afresh must match the rebuilt one column for column.
    exec(QStringLiteral("delete from TBL_ASSORTIMENT"));
    fillSnapshot(db);
    EXPECT_EQ(db.rows(everything), rebuilt);
}

// Two names and two makers share catalogue id 1. The line must still get one row, carrying the
// first-inserted name of each. Filling twice checks that the rebuild does not add a row per
// duplicate name.
TEST_F(Snapshot, DuplicateCatalogueIdsTakeOneName)
{
    exec(QStringLiteral("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (1, 'Первый')"));
    exec(QStringLiteral("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (1, 'Второй')"));
    exec(QStringLiteral("insert into TBL_FABR_NAME (SERVER_ID, FABR_NAME) values (1, 'А')"));
    exec(QStringLiteral("insert into TBL_FABR_NAME (SERVER_ID, FABR_NAME) values (1, 'Б')"));
    addStock(1, "3");
    exec(QStringLiteral("update TBL_PRIHOD_DOC_LINES set TRADE_NAME_ID = 1, FABR_NAME_ID = 1"));
    fillSnapshot(db);
    fillSnapshot(db);
    // With one row, min() just reads that row's names.
    EXPECT_EQ(text(QStringLiteral("select count(*) || '/' || min(TRADE_NAME) || '/' || min(FABR_NAME) from TBL_ASSORTIMENT")), "1/Первый/А");
}

using Users = RulesFixture;

// The fixture seeds two users; a hash must verify only against its own password, so "1" fails
// against the second user's hash.
TEST_F(Users, SeededPasswordsAreHashes)
{
    const QList<QVariantList> users = db.rows(QStringLiteral("select ID, PASSWORD_USER from TBL_USERS order by ID"));
    ASSERT_EQ(users.size(), 2);
    for (const QVariantList &user : users)
        EXPECT_TRUE(passwordhash::isHash(user[1].toString())) << user[0].toInt();
    EXPECT_TRUE(passwordhash::verify(users[0][1].toString(), QStringLiteral("1")));
    EXPECT_TRUE(passwordhash::verify(users[1][1].toString(), QStringLiteral("2")));
    EXPECT_FALSE(passwordhash::verify(users[1][1].toString(), QStringLiteral("1")));
}

TEST_F(Users, LoginLookupFindsTheUserByPassword)
{
    fb::Transaction tr(db.attachment());
    // The lookup takes the plain password and answers empty when no user matches, as "3" shows
    // below.
    const std::optional<UserParams> admin = userpasswords::findByPassword(db.attachment(), tr, QStringLiteral("1"));
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->id, 1);
    EXPECT_EQ(admin->name, "Администратор");
    // All eight rights of the creation, the register payment of step 8, no later right.
    const std::array<bool, 14> adminRights = {true, true, true, true, true, true, true, true, false, false, false, false, true, false};
    EXPECT_EQ(admin->rights, adminRights);
    const std::optional<UserParams> cashier = userpasswords::findByPassword(db.attachment(), tr, QStringLiteral("2"));
    ASSERT_TRUE(cashier);
    EXPECT_EQ(cashier->name, "Кассир");
    EXPECT_FALSE(userpasswords::findByPassword(db.attachment(), tr, QStringLiteral("3")));
    // Password "2" counts as taken when checked for user 1 but not for user 2, whose own password
    // it is.
    EXPECT_TRUE(userpasswords::isTaken(db.attachment(), tr, QStringLiteral("2"), 1));
    EXPECT_FALSE(userpasswords::isTaken(db.attachment(), tr, QStringLiteral("2"), 2));
}

// A database of the old program: plain passwords in a 30-character column.
TEST_F(Users, ConversionHashesPlainPasswordsAndMayRunAgain)
{
    // The unique constraint is dropped before the column is replaced by the old 30-character form
    // and added again afterwards.
    exec(QStringLiteral("alter table TBL_USERS drop constraint UNQ1_TBL_USERS"));
    exec(QStringLiteral("alter table TBL_USERS drop PASSWORD_USER"));
    exec(QStringLiteral("alter table TBL_USERS add PASSWORD_USER varchar(30) default '' not null"));
    // ID + 4 stores the plain passwords "5" and "6" for users 1 and 2.
    exec(QStringLiteral("update TBL_USERS set PASSWORD_USER = ID + 4"));
    exec(QStringLiteral("alter table TBL_USERS add constraint UNQ1_TBL_USERS unique (PASSWORD_USER)"));

    userpasswords::convertPlainPasswords(db.attachment());
    const QList<QVariantList> first = db.rows(QStringLiteral("select PASSWORD_USER from TBL_USERS order by ID"));
    ASSERT_EQ(first.size(), 2);
    EXPECT_TRUE(passwordhash::verify(first[0][0].toString(), QStringLiteral("5")));
    EXPECT_TRUE(passwordhash::verify(first[1][0].toString(), QStringLiteral("6")));
    // The conversion must leave the unique constraint in place exactly once.
    EXPECT_EQ(integer(QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = 'UNQ1_TBL_USERS'")), 1);

    // A second run must recognise the stored hashes and leave them unchanged.
    userpasswords::convertPlainPasswords(db.attachment());
    EXPECT_EQ(db.rows(QStringLiteral("select PASSWORD_USER from TBL_USERS order by ID")), first);
    // Setting both rows to one value breaks the unique constraint, so the update throws.
    EXPECT_THROW(exec(QStringLiteral("update TBL_USERS set PASSWORD_USER = 'x'")), fb::Error);
}
