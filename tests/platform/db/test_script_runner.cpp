/*
 * Tests for ScriptParser and ScriptRunner. The parser splits a script into ScriptStatement items
 * with the SQL text, a kind and a zero-based starting line. It honours comments, literals and SET
 * TERM, and it takes SET SQL DIALECT and SET NAMES without returning them. The runner executes the
 * statements on one Transaction and commits DDL retaining. An error handler returns Skip or Abort
 * for each failing statement. skipToMarker can start the run after a marker line, and a script
 * that fails check() does not run at all.
 */
#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/ScriptRunner.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <gtest/gtest.h>

using namespace fb;

class Scripts : public ::testing::Test
{
protected:
    // Reads in a transaction of its own, so it sees only what tr has committed.
    QVariant scalar(const QString &sql)
    {
        Transaction reader(db.attachment());
        Statement st(db.attachment(), reader, sql);
        return st.executeScalar();
    }
    // Records each failing statement's text and message and returns Skip, so the run goes on.
    ScriptRunner::ErrorHandler recordAndSkip()
    {
        return [this](const Error &e, const ScriptStatement &s) {
            failures << s.sql;
            messages << e.message();
            return ScriptRunner::Skip;
        };
    }
    dbtest::TestDatabase db;
    Transaction tr{db.attachment()};
    // tr is declared before runner because the runner keeps it; members are built in declaration
    // order, db first.
    ScriptRunner runner{db.attachment(), tr};
    QStringList failures, messages;
};

TEST_F(Scripts, TermBodiesStringsCommentsAndDdlThenDml)
{
    runner.setScript(R"(
/* a comment between statements; with a ; inside */
CREATE TABLE T (ID INTEGER, S VARCHAR(40));
-- another; comment
INSERT INTO T (ID, S) VALUES (1, 'a;b -- not a comment');
SET TERM ^ ;
CREATE PROCEDURE P RETURNS (N INTEGER) AS
BEGIN
  N = 2; /* ; */
  SUSPEND;
END^
SET TERM ; ^
INSERT INTO T (ID, S) SELECT N, 'из процедуры' FROM P;
COMMIT WORK;
INSERT INTO T (ID, S) VALUES (3, 'it''s');
)");
    runner.setErrorHandler(recordAndSkip());
    // Six statements ran: two inserts, CREATE TABLE, CREATE PROCEDURE, INSERT ... SELECT and
    // COMMIT WORK; the SET TERM lines are consumed and not counted.
    EXPECT_EQ(runner.run(), 6);
    EXPECT_TRUE(failures.isEmpty()) << messages.join("\n").toStdString();
    tr.commit();
    // The ";" and "--" inside the literal stayed part of the string.
    EXPECT_EQ(scalar("select S from T where ID = 1").toString(), "a;b -- not a comment");
    EXPECT_EQ(scalar("select S from T where ID = 2").toString(), "из процедуры");
    EXPECT_EQ(scalar("select S from T where ID = 3").toString(), "it's");
}

TEST_F(Scripts, FailingStatementIsSkippedAndTheRestRuns)
{
    runner.setScript("CREATE TABLE T (ID INTEGER);\n"
                     "INSERT INTO NO_SUCH_TABLE VALUES (1);\n"
                     "CREATE TABLE T (ID INTEGER);\n"
                     "INSERT INTO T VALUES (1);\n");
    runner.setErrorHandler(recordAndSkip());
    // Only the two statements that succeeded are counted; skipped ones are not.
    EXPECT_EQ(runner.run(), 2);
    ASSERT_EQ(failures.size(), 2);
    EXPECT_EQ(failures[0], "INSERT INTO NO_SUCH_TABLE VALUES (1)");
    EXPECT_TRUE(messages[0].contains("NO_SUCH_TABLE"));
    // The second CREATE TABLE T fails because the first was already committed retaining.
    EXPECT_EQ(failures[1], "CREATE TABLE T (ID INTEGER)");
    tr.commit();
    EXPECT_EQ(scalar("select count(*) from T").toInt(), 1);
}

TEST_F(Scripts, AbortStopsTheRunWithTheStatementsError)
{
    runner.setScript("CREATE TABLE T (ID INTEGER);\nINSERT INTO X VALUES (1);\nCREATE TABLE U (ID INTEGER);");
    int line = -1;
    runner.setErrorHandler([&](const Error &, const ScriptStatement &s) {
        line = s.line;
        return ScriptRunner::Abort;
    });
    // Abort makes run() throw the failing statement's error.
    EXPECT_THROW(runner.run(), Error);
    // Lines are zero-based: the INSERT is on the script's second line.
    EXPECT_EQ(line, 1);
    tr.commit();
    // T was committed retaining before the failure, so it exists; U never ran.
    EXPECT_EQ(scalar("select count(*) from rdb$relations where rdb$relation_name in ('T', 'U')").toInt(), 1);
}

TEST_F(Scripts, DdlIsCommittedRetainingRightAway)
{
    runner.setScript("CREATE TABLE T (ID INTEGER);");
    runner.run();
    // Commit retaining keeps tr active, yet another transaction already sees T.
    EXPECT_TRUE(tr.isActive());
    EXPECT_EQ(scalar("select count(*) from rdb$relations where rdb$relation_name = 'T'").toInt(), 1);
}

TEST_F(Scripts, RunsOnlyThePartAfterTheMarker)
{
    runner.setScript("\n/* Обновление после версии 1 */\nCREATE TABLE A (ID INTEGER);\n"
                     "  /* Обновление после версии 2 */  \nCREATE TABLE B (ID INTEGER);\n"
                     "/* Обновление после  версии 3 */\nCREATE TABLE C (ID INTEGER);\n");
    // A runner with no script has no lines, so no marker can be found.
    EXPECT_FALSE(ScriptRunner(db.attachment(), tr).skipToMarker("nothing")); // no lines left
    // A marker line matches with surrounding blanks ignored, so the indented version 2 line
    // matches. The remaining lines run, giving B and C (2 statements).
    EXPECT_TRUE(runner.skipToMarker("/* Обновление после версии 2 */"));
    EXPECT_EQ(runner.run(), 2);
    tr.commit();
    EXPECT_EQ(scalar("select list(trim(rdb$relation_name)) from rdb$relations where rdb$relation_name in ('A','B','C')").toString(), "B,C");

    ScriptRunner none(db.attachment(), tr);
    none.setScript("/* Обновление после версии 1 */\nCREATE TABLE D (ID INTEGER);");
    // When the marker is missing, all lines are dropped and the run does nothing.
    EXPECT_FALSE(none.skipToMarker("/* обновление после версии 1 */")); // case matters
    EXPECT_TRUE(none.lines().isEmpty());
    EXPECT_EQ(none.run(), 0);
}

TEST_F(Scripts, UnclosedStringFailsTheCheckAndNothingRuns)
{
    runner.setScript("CREATE TABLE T (ID INTEGER);\nINSERT INTO T VALUES ('open);\n");
    // run() performs the same check first, so T is never created.
    EXPECT_THROW(runner.check(), Error);
    EXPECT_THROW(runner.run(), Error);
    EXPECT_EQ(scalar("select count(*) from rdb$relations where rdb$relation_name = 'T'").toInt(), 0);
}

TEST(ScriptParser, KindsLinesAndConsumedCommands)
{
    const auto statements =
        ScriptParser::parse("SET SQL DIALECT 3;\nSET NAMES WIN1251;\n\n  select 1\n from rdb$database;\ncommit;\nRollback Work;\nselect 2 from rdb$database");
    // Four statements: the DIALECT and NAMES commands are taken by the parser and not returned.
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0].sql, "select 1\n from rdb$database");
    EXPECT_EQ(statements[0].line, 3);
    EXPECT_EQ(statements[1].kind, ScriptStatement::Commit);
    EXPECT_EQ(statements[2].kind, ScriptStatement::Rollback);
    EXPECT_EQ(statements[3].sql, "select 2 from rdb$database"); // last one without terminator
    // SET TERM without a new terminator and an unclosed block comment are both parse errors.
    EXPECT_THROW(ScriptParser::parse("SET TERM ;"), Error);
    EXPECT_THROW(ScriptParser::parse("select 1 /* open"), Error);
}

// The line of each statement where comments, strings and bodies span lines.
TEST(ScriptParser, LinesOfStatementsAfterMultiLineParts)
{
    const QString script = QStringLiteral("/* a comment\n over two lines */ select 1 from rdb$database;\n" // 0-1
                                          "-- line comment ;\n"                                            // 2
                                          "insert into T values ('one\ntwo;');\n"                          // 3-4
                                          "SET TERM ^ ;\n"                                                 // 5
                                          "create procedure P as\nbegin\n  exit;\nend^\n"                  // 6-9
                                          "SET TERM ; ^\n"                                                 // 10
                                          "\n\n   commit;\n"                                               // 11-13
                                          "select 2 from rdb$database;");                                  // 14
    const auto statements = ScriptParser::parse(script);
    struct Expected
    {
        const char *start;
        int line;
    };
    const Expected expected[] = {{"/* a comment", 1}, {"-- line comment", 3}, {"create procedure P", 6}, {"commit", 13}, {"select 2", 14}};
    ASSERT_EQ(statements.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].start);
        EXPECT_TRUE(statements[i].sql.startsWith(QLatin1String(expected[i].start))) << statements[i].sql.toStdString();
        EXPECT_EQ(statements[i].line, expected[i].line);
    }
    // The body keeps its inner ";" and newlines, and the "^" terminator is not part of the text.
    EXPECT_EQ(statements[2].sql, "create procedure P as\nbegin\n  exit;\nend");
    try {
        ScriptParser::parse(script + QStringLiteral("\n\nselect 'open from rdb$database;"));
        ADD_FAILURE() << "an open string was taken";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("строка 17"))) << error.message().toStdString();
    }
}
