/*
 * Tests that fb::Error carries engine errors in readable form. The cases are a user exception with
 * Cyrillic text, with its status codes and SQL code, plus the codes for a unique key violation, a
 * syntax error and string truncation. The fixture creates the exception and a table T with NAME
 * varchar(5). errorOf runs a statement in the fixture's transaction and returns the Error it
 * throws.
 */
#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <gtest/gtest.h>

using namespace fb;

class Errors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.execute({"create exception CHECK_IN_KKM 'Чек пробит на ККМ, требуется операция возврата'",
                    "create table T (ID integer not null primary key, NAME varchar(5))"});
    }
    Error errorOf(const QString &sql)
    {
        Statement st(db.attachment(), tr, sql);
        try {
            st.execute();
        } catch (const Error &e) {
            return e;
        }
        // A statement that succeeds fails the test, and an empty Error is returned so callers can
        // still run their checks.
        ADD_FAILURE() << "no error from " << sql.toStdString();
        return Error("");
    }
    dbtest::TestDatabase db;
    Transaction tr{db.attachment()};
};

TEST_F(Errors, RussianExceptionMessageArrivesReadable)
{
    const Error e = errorOf("execute block as begin exception CHECK_IN_KKM; end");
    EXPECT_TRUE(e.message().contains("Чек пробит на ККМ, требуется операция возврата")) << e.message().toStdString();
    EXPECT_TRUE(e.hasCode(isc_except));
    EXPECT_EQ(e.primaryCode(), isc_except);
    // The user exception reports isc_except as its first status code and SQL code -836.
    EXPECT_EQ(e.sqlCode(), -836);
    // what() must give the same text as message().
    EXPECT_STREQ(e.what(), e.message().toStdString().c_str());
}

TEST_F(Errors, ExceptionWithRuntimeTextIncludingYo)
{
    // The text is built at run time by concatenation and replaces the stored message.
    const Error e = errorOf("execute block as begin exception CHECK_IN_KKM 'Ёлка ' || 'ёж'; end");
    EXPECT_TRUE(e.message().contains("Ёлка ёж")) << e.message().toStdString();
}

TEST_F(Errors, EngineCodesOfConstraintsAndSyntax)
{
    db.execute("insert into T (ID) values (1)");
    EXPECT_TRUE(errorOf("insert into T (ID) values (1)").hasCode(isc_unique_key_violation));
    // The misspelt select must report SQL code -104.
    EXPECT_EQ(errorOf("selec 1 from rdb$database").sqlCode(), -104);
    // The 14-character name does not fit varchar(5).
    EXPECT_TRUE(errorOf("insert into T (ID, NAME) values (2, 'слишком длинно')").hasCode(isc_string_truncation));
}
