/*
 * Tests of Statement on a table GOODS that covers most Firebird column types. roundTrip empties
 * the table, inserts one value through the named parameter :V and reads it back in the same
 * transaction tr, so each check covers conversion in both directions. The other tests cover named
 * parameter binding, cursors and rows affected, execute block and procedures. They also check that
 * a cursor ends with its transaction, that moves hand over a statement, and that a statement is
 * prepared again after a reconnect.
 */
#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/Decimal.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <QDateTime>
#include <gtest/gtest.h>

using namespace fb;

class Statements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.execute("create table GOODS (ID integer, QNT numeric(15,4), PRICE numeric(15,2), BIG bigint,"
                   " NAME varchar(80), CODE char(6), D date, T time, TS timestamp, NOTE blob sub_type text,"
                   " RAW blob sub_type binary, F double precision, FLAG boolean, SMALL smallint)");
    }
    // Writes one row with `column` = value, reads the column back.
    QVariant roundTrip(const QString &column, const QVariant &value)
    {
        // Emptying the table first makes executeScalar read exactly the one new row.
        Statement del(db.attachment(), tr, "delete from GOODS");
        del.execute();
        Statement insert(db.attachment(), tr, QString("insert into GOODS (%1) values (:V)").arg(column));
        insert.setParam("V", value);
        insert.execute();
        Statement select(db.attachment(), tr, QString("select %1 from GOODS").arg(column));
        return select.executeScalar();
    }
    dbtest::TestDatabase db;
    Transaction tr{db.attachment()};
};

TEST_F(Statements, NamedParameterBoundOnceUsedTwice)
{
    // :A and :a are one parameter: the names are listed once, upper case, in first-seen order, and
    // the sum is 10 + 1 + 10 = 21.
    Statement st(db.attachment(), tr, "select cast(:A as integer) + cast(:B as integer) + cast(:a as integer) from rdb$database");
    EXPECT_EQ(st.paramNames(), QStringList({"A", "B"}));
    st.setParam("a", 10);
    st.setParam("B", 1);
    EXPECT_EQ(st.executeScalar().toLongLong(), 21);
    EXPECT_THROW(st.setParam("C", 1), Error);
}

TEST_F(Statements, ParametersBoundInAnyOrderRowAfterRow)
{
    Statement insert(db.attachment(), tr, "insert into GOODS (ID, NAME, SMALL) values (:ID, :NAME, :SMALL)");
    // Each row binds its three parameters in another order, once with lower-case "small"; every
    // value must still land in its own column.
    const QList<QStringList> orders{
        {"ID", "NAME", "SMALL"}, {"SMALL", "ID", "NAME"}, {"NAME", "SMALL", "ID"}, {"ID", "small", "NAME"}, {"ID", "NAME", "SMALL"}};
    for (int row = 0; row < orders.size(); ++row) {
        for (const QString &name : orders[row]) {
            const QString upper = name.toUpper();
            // Row n gets ID n, SMALL n*10 and NAME "Имя n".
            insert.setParam(name, upper == "ID" ? QVariant(row) : upper == "SMALL" ? QVariant(row * 10) : QVariant(QString("Имя %1").arg(row)));
        }
        insert.execute();
    }
    Statement select(db.attachment(), tr, "select ID, NAME, SMALL from GOODS order by ID");
    select.execute();
    for (int row = 0; row < orders.size(); ++row) {
        ASSERT_TRUE(select.next()) << row;
        EXPECT_EQ(select.value(0).toInt(), row);
        EXPECT_EQ(select.value(1).toString(), QString("Имя %1").arg(row));
        EXPECT_EQ(select.value(2).toInt(), row * 10);
    }
    EXPECT_FALSE(select.next());
}

TEST_F(Statements, TextThatFillsItsColumnExactly)
{
    // Eighty letters of one byte each in WIN1251 fill varchar(80) exactly, and six characters fill
    // char(6), with nothing lost.
    EXPECT_EQ(roundTrip("NAME", QString(80, QChar(u'я'))).toString(), QString(80, QChar(u'я')));
    EXPECT_EQ(roundTrip("CODE", QString("ЁЖИК12")).toString(), "ЁЖИК12");
}

TEST_F(Statements, NumericValuesSurviveExactly)
{
    struct Case
    {
        const char *column;
        QVariant in;
        Decimal expected;
    };
    // Decimal(value, scale) stands for value / 10^scale: Decimal(29, 2) is 0.29. The comma in
    // "4,35" is accepted. The doubles 0.29 and 4.35 arrive as exactly 29 and 435 at scale 2, and
    // the integer 7 becomes 700.
    const Case cases[] = {
        {"PRICE", QVariant::fromValue(Decimal(29, 2)), Decimal(29, 2)},
        {"PRICE", QString("4,35"), Decimal(435, 2)},
        {"PRICE", 0.29, Decimal(29, 2)},
        {"PRICE", 4.35, Decimal(435, 2)},
        {"PRICE", QString("-0.05"), Decimal(-5, 2)},
        {"PRICE", 7, Decimal(700, 2)},
        {"PRICE", QString("1.005"), Decimal(101, 2)}, // half away from zero
        {"QNT", QString("12345678901.2345"), Decimal(123456789012345, 4)},
        {"QNT", QVariant::fromValue(Decimal(123456789012345, 4)), Decimal(123456789012345, 4)},
        {"QNT", 0.29, Decimal(2900, 4)},
        {"QNT", QString("0.0001"), Decimal(1, 4)},
    };
    for (const Case &c : cases) {
        const QVariant out = roundTrip(c.column, c.in);
        // NUMERIC columns come back as Decimal, never as double.
        ASSERT_EQ(out.metaType(), QMetaType::fromType<Decimal>()) << c.column;
        const Decimal d = out.value<Decimal>();
        EXPECT_EQ(d.value, c.expected.value) << c.in.toString().toStdString();
        EXPECT_EQ(d.scale, c.expected.scale);
    }
    // Decimal's text keeps every digit of its scale.
    EXPECT_EQ(roundTrip("QNT", QString("12345678901.2345")).toString(), "12345678901.2345");
    EXPECT_EQ(roundTrip("PRICE", 4.35).toString(), "4.35");
}

TEST_F(Statements, NumericSumsInTheEngineStayExact)
{
    Statement insert(db.attachment(), tr, "insert into GOODS (PRICE) values (:P)");
    for (int i = 0; i < 100; ++i) {
        insert.setParam("P", 0.29);
        insert.execute();
    }
    Statement sum(db.attachment(), tr, "select sum(PRICE) from GOODS");
    // The engine's sum of 100 × 0.29 is exactly 29.00, which is Decimal(2900, 2).
    EXPECT_EQ(sum.executeScalar().value<Decimal>(), Decimal(2900, 2));
}

TEST_F(Statements, NullsGoInAndComeOut)
{
    for (const char *column : {"ID", "QNT", "BIG", "NAME", "CODE", "D", "T", "TS", "NOTE", "RAW", "F", "FLAG"}) {
        const QVariant out = roundTrip(column, QVariant());
        EXPECT_TRUE(out.isNull()) << column;
    }
    // An untyped null parameter works in "is null", which is true for the one row left.
    Statement st(db.attachment(), tr, "select count(*) from GOODS where :P is null");
    st.setParam("P", QVariant());
    EXPECT_EQ(st.executeScalar().toInt(), 1);
}

TEST_F(Statements, TypedValuesRoundTrip)
{
    const QDateTime ts(QDate(2026, 12, 15), QTime(23, 59, 58, 123));
    EXPECT_EQ(roundTrip("ID", 42).typeId(), QMetaType::Int);
    // This bigint needs all 64 bits, beyond what a double holds exactly, and must come back
    // unchanged.
    EXPECT_EQ(roundTrip("BIG", Q_INT64_C(9000000000000000001)).toLongLong(), Q_INT64_C(9000000000000000001));
    EXPECT_EQ(roundTrip("BIG", QString("123")).toLongLong(), 123);
    EXPECT_EQ(roundTrip("D", QDate(1999, 12, 31)).toDate(), QDate(1999, 12, 31));
    // dd.MM.yyyy text is read as a date: "01.03.2024" is 1 March 2024.
    EXPECT_EQ(roundTrip("D", QString("01.03.2024")).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(roundTrip("T", QTime(7, 8, 9, 10)).toTime(), QTime(7, 8, 9, 10));
    EXPECT_EQ(roundTrip("TS", ts).toDateTime(), ts);
    // A date written into a timestamp column gets midnight as its time.
    EXPECT_EQ(roundTrip("TS", QDate(2026, 1, 2)).toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(roundTrip("F", 1.5).toDouble(), 1.5);
    EXPECT_EQ(roundTrip("FLAG", true).toBool(), true);
    EXPECT_EQ(roundTrip("CODE", QString("АБ")).toString(), "АБ"); // CHAR without padding
    EXPECT_EQ(roundTrip("NAME", QString("")).toString(), "");
    // An empty string stays empty and does not turn into null.
    EXPECT_FALSE(roundTrip("NAME", QString("")).isNull());
    // Zero and high bytes survive the binary blob.
    const QByteArray bytes("\x00\x01\xff\x80", 4);
    EXPECT_EQ(roundTrip("RAW", bytes).toByteArray(), bytes);
}

TEST_F(Statements, CyrillicTextInWin1251)
{
    const QString name = "Ёлочные игрушки «Снежинка» №5";
    EXPECT_EQ(roundTrip("NAME", name).toString(), name);
    // Over a hundred thousand characters go into the text blob and back unchanged.
    const QString longNote = QString("Съешь же ещё этих мягких французских булок, да выпей чаю. ").repeated(2000);
    EXPECT_EQ(roundTrip("NOTE", longNote).toString(), longNote);

    Statement insert(db.attachment(), tr, "insert into GOODS (ID, NAME) values (:ID, :NAME)");
    insert.setParam("ID", 1);
    insert.setParam("NAME", "ЁЖИК В ТУМАНЕ");
    insert.execute();
    Statement bytes(db.attachment(), tr, "select octet_length(NAME) from GOODS where ID = 1");
    EXPECT_EQ(bytes.executeScalar().toInt(), 13); // one byte a letter: stored as WIN1251
    Statement search(db.attachment(), tr, "select ID, NAME from GOODS where lower(NAME) like :P");
    // The engine's lower() handles Cyrillic including Ё, so the pattern matches the upper-case
    // name.
    search.setParam("P", "%ёжик%");
    search.execute();
    ASSERT_TRUE(search.next());
    EXPECT_EQ(search.value("NAME").toString(), "ЁЖИК В ТУМАНЕ");
    EXPECT_FALSE(search.next());
    Statement lower(db.attachment(), tr, "select lower(NAME) from GOODS where ID = 1");
    EXPECT_EQ(lower.executeScalar().toString(), "ёжик в тумане");
}

TEST_F(Statements, BadValuesAreRefused)
{
    EXPECT_THROW(roundTrip("NAME", QString(81, QChar(u'я'))), Error);
    // 103 characters into varchar(80) are accepted because only trailing blanks go: "abc" and 77
    // blanks fill the 80.
    EXPECT_EQ(roundTrip("NAME", QString("abc") + QString(100, u' ')).toString(), QString("abc") + QString(77, u' ')); // blanks may go
    // Text that is not a number, 70000 beyond smallint range and a 31 February are all refused.
    EXPECT_THROW(roundTrip("PRICE", QString("12a")), Error);
    EXPECT_THROW(roundTrip("SMALL", 70000), Error);
    EXPECT_THROW(roundTrip("D", QString("31.02.2024")), Error);
}

TEST_F(Statements, RowsAffectedAndReuse)
{
    Statement insert(db.attachment(), tr, "insert into GOODS (ID) values (:ID)");
    for (int i = 1; i <= 5; ++i) {
        insert.setParam("ID", i);
        insert.execute();
    }
    Statement update(db.attachment(), tr, "update GOODS set NAME = 'x' where ID > :ID");
    update.setParam("ID", 2);
    update.execute();
    // IDs 3, 4 and 5 are above 2, so three rows change.
    EXPECT_EQ(update.rowsAffected(), 3);
    Statement select(db.attachment(), tr, "select ID, NAME as N from GOODS order by ID");
    select.execute();
    EXPECT_EQ(select.fieldCount(), 2);
    EXPECT_EQ(select.fieldName(1), "N");
    // fieldIndex ignores case and gives -1 for an unknown name.
    EXPECT_EQ(select.fieldIndex("n"), 1);
    EXPECT_EQ(select.fieldIndex("NONE"), -1);
    int rows = 0;
    while (select.next())
        EXPECT_EQ(select.value("ID").toInt(), ++rows);
    EXPECT_EQ(rows, 5);
    // Once next() returned false there is no row, and value() throws.
    EXPECT_THROW(select.value(0), Error); // no current row
}

TEST_F(Statements, ExecuteBlockReturnsItsRowAndKeepsLocalVariables)
{
    // :X in the input list is a parameter; :X and :Z in the body are variables, giving 21 * 2 =
    // 42.
    Statement st(db.attachment(), tr, "execute block (X integer = :X) returns (Y integer) as declare Z integer = 2; begin Y = :X * :Z; suspend; end");
    st.setParam("X", 21);
    EXPECT_EQ(st.executeScalar().toInt(), 42);
    db.execute("create procedure P (A integer) returns (S varchar(10)) as begin S = 'ок' || A; end");
    Statement proc(db.attachment(), tr, "execute procedure P :A");
    proc.setParam("A", 7);
    // The statement is recognised as an execute procedure, and executeScalar reads its output.
    EXPECT_EQ(proc.kind(), Statement::Kind::ExecuteProcedure);
    EXPECT_EQ(proc.executeScalar().toString(), "ок7");
}

TEST_F(Statements, CursorEndsWithItsTransaction)
{
    Statement insert(db.attachment(), tr, "insert into GOODS (ID) values (1)");
    insert.execute();
    tr.commitRetaining();
    Statement select(db.attachment(), tr, "select ID from GOODS");
    select.execute();
    // Committing tr closes the open cursor, so next() finds nothing although a row exists.
    tr.commit();
    EXPECT_FALSE(select.next());
    select.execute(); // a new transaction starts
    EXPECT_TRUE(select.next());
}

TEST_F(Statements, MovedStatementGoesOnWithItsCursor)
{
    db.execute({"insert into GOODS (ID) values (1)", "insert into GOODS (ID) values (2)", "insert into GOODS (ID) values (3)"});
    Statement select(db.attachment(), tr, "select ID from GOODS where ID >= :FROM order by ID");
    select.setParam("FROM", 1);
    select.execute();
    ASSERT_TRUE(select.next());
    EXPECT_EQ(select.value(0).toInt(), 1);

    // The move hands over the prepared statement together with its cursor and position, so the
    // next row is 2. The moved-from statement has no rows, no SQL and no next row.
    Statement moved(std::move(select));
    EXPECT_TRUE(moved.hasRows());
    ASSERT_TRUE(moved.next());
    EXPECT_EQ(moved.value("ID").toInt(), 2);
    EXPECT_FALSE(select.hasRows());
    EXPECT_TRUE(select.sql().isEmpty());
    EXPECT_FALSE(select.next());

    // The moved-from one is usable again with a new text.
    select.setSql("select count(*) from GOODS");
    EXPECT_EQ(select.executeScalar().toInt(), 3);
    ASSERT_TRUE(moved.next());
    EXPECT_EQ(moved.value(0).toInt(), 3);
    EXPECT_FALSE(moved.next());
}

TEST_F(Statements, MoveAssignmentTakesTheOtherStatement)
{
    Statement target(db.attachment(), tr, "select 1 from rdb$database");
    EXPECT_EQ(target.executeScalar().toInt(), 1);
    Statement source(db.attachment(), tr, "select cast(:N as integer) * 2 from rdb$database");
    source.setParam("N", 21);
    // Move assignment gives target the source's text and bound value: 21 * 2 = 42.
    target = std::move(source);
    EXPECT_EQ(target.paramNames(), QStringList{"N"});
    EXPECT_EQ(target.executeScalar().toInt(), 42);
}

TEST_F(Statements, MovedStatementPreparesAgainAfterReconnect)
{
    std::vector<Statement> all;
    for (int i = 1; i <= 4; ++i) { // the vector moves them as it grows
        all.emplace_back(db.attachment(), tr, QString("select %1 from rdb$database").arg(i));
        all.back().prepare();
    }
    // Disconnecting unprepares every statement, including those the vector moved, and
    // executeScalar prepares them again on the new connection.
    db.attachment().disconnect();
    for (const Statement &st : all)
        EXPECT_FALSE(st.isPrepared());
    db.attachment().connect(db.options());
    EXPECT_EQ(all.front().executeScalar().toInt(), 1);
    EXPECT_EQ(all.back().executeScalar().toInt(), 4);
}
