/*
 * Compares a fresh copy of the schema template with fixed expectations. These cover the counts of
 * user objects read from the system tables, the seed rows in lookup tables, and the table and
 * column behind three named indexes. Each test takes its own template copy and runs single scalar
 * queries on it. Failures carry a label, so one wrong count does not hide the others.
 */
#include "tests/support/schema/SchemaDatabase.h"

#include <gtest/gtest.h>


namespace {

// One row of the table-driven check: a label for the failure message, a query returning one
// integer, and the value that integer must equal.
struct ObjectCount
{
    const char *what;
    const char *sql;
    int expected;
};

}

TEST(SchemaObjects, FreshDatabaseHasTheObjectsOfVersion50)
{
    dbtest::TestDatabase db = schematest::templateCopy();
    // System objects are left out by reading a missing system flag as 0. Tables leave out views by
    // requiring no view BLR, and domains leave out the automatically named RDB$ ones. The last row
    // expects relation type 0, an ordinary persistent table rather than a global temporary one.
    const ObjectCount counts[] = {
        {"version", "select gen_id(BASE_VERSION, 0) from RDB$DATABASE", 50},
        {"tables", "select count(*) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null", 25},
        {"sequences", "select count(*) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0", 27},
        {"triggers", "select count(*) from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0", 44},
        {"inactive triggers", "select count(*) from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$TRIGGER_INACTIVE = 1", 2},
        {"procedures", "select count(*) from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0", 3},
        {"exceptions", "select count(*) from RDB$EXCEPTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0", 3},
        {"domains", "select count(*) from RDB$FIELDS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$FIELD_NAME not starting with 'RDB$'", 2},
        {"users", "select count(*) from TBL_USERS", 2},
        {"payment types", "select count(*) from TBL_TYPES_PAY", 4},
        {"hot keys", "select count(*) from TBL_SHORT_KEYS", 16},
        {"receipt states", "select count(*) from TBL_CHECK_STATES", 4},
        {"width of settings values",
         "select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f"
         " on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = 'TBL_PROG_PARAMS'"
         " and r.RDB$FIELD_NAME = 'VALUE_PARAM'",
         1000},
        {"snapshot shared by all connections", "select RDB$RELATION_TYPE from RDB$RELATIONS where RDB$RELATION_NAME = 'TBL_ASSORTIMENT'", 0},
    };
    // EXPECT rather than ASSERT, so every row is checked and each failure names its row through
    // `what`.
    for (const ObjectCount &count : counts)
        EXPECT_EQ(db.scalar(QString::fromLatin1(count.sql)).toInt(), count.expected) << count.what;
}

TEST(SchemaObjects, SeedRowsAfterTheUpgrade)
{
    dbtest::TestDatabase db = schematest::templateCopy();
    // list() joins values in the order the subquery gives, so ordering by ID fixes the expected
    // sequence of payment names with their USE_KKM flags.
    EXPECT_EQ(db.scalar(QStringLiteral("select list(NAME_PAY || ':' || USE_KKM, ',') from (select * from TBL_TYPES_PAY order by ID)")).toString(),
              QStringLiteral("Наличными:1,Безналом:1,Списание:0,Отгрузка:0"));
    EXPECT_EQ(db.scalar(QStringLiteral("select list(NAME_STATE, ',') from (select * from TBL_CHECK_STATES order by ID)")).toString(),
              QStringLiteral("Открыт,Отложен,Закрыт,Удален"));
    // Two hot-key actions must be present and the next two must be absent.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_SHORT_KEYS where NAME_ACTION in"
                                       " ('Режим \"Документы\"', 'Режим \"Товары\"')"))
                  .toInt(),
              2);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_SHORT_KEYS where NAME_ACTION in"
                                       " ('Режим \"Приход\"', 'Режим \"Расход\"')"))
                  .toInt(),
              0);
    // Concatenating the numeric key code with its label checks both in one comparison.
    EXPECT_EQ(db.scalar(QStringLiteral("select CODE_KEY || NAME_KEY from TBL_SHORT_KEYS where NAME_ACTION = 'Завершить работу'")).toString(),
              QStringLiteral("32856Alt+X"));
    // Each user gives four digits, with missing flags read as 0; the two users give two groups.
    EXPECT_EQ(db.scalar(QStringLiteral("select list(WITH_KKM_PAY || WITHOUT_KKM_PAY || coalesce(EN_INVENTAR_EDIT, 0) || coalesce(EN_NAKLAD_VIEW, 0))"
                                       " from TBL_USERS"))
                  .toString(),
              QStringLiteral("1000,1000"));
}

// The receipts by date and the stock-count sheet by stock line are looked up through
// indexes of their own; the sheet's barcode index stays.
TEST(SchemaObjects, LookupIndexesOfReceiptDatesAndSheetRows)
{
    dbtest::TestDatabase db = schematest::templateCopy();
    const struct
    {
        const char *index, *table, *column;
    } cases[] = {
        {"TBL_CHECK_IDX1", "TBL_CHECK", "DT_CHECK"},
        {"TBL_INVENTARIZATION_IDX1", "TBL_INVENTARIZATION", "EAN13"},
        {"TBL_INVENTARIZATION_IDX3", "TBL_INVENTARIZATION", "PRIHOD_DOC_TOVAR"},
    };
    for (const auto &c : cases) {
        // Grouping by table and inactive flag lets list() gather every segment of the index, so an
        // index over more columns would show extra names and fail. An inactive flag of null counts
        // as 0.
        const QString sql = QStringLiteral("select trim(i.RDB$RELATION_NAME) || ':' || list(trim(s.RDB$FIELD_NAME)) || ':'"
                                           " || coalesce(i.RDB$INDEX_INACTIVE, 0) from RDB$INDICES i"
                                           " join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME"
                                           " where i.RDB$INDEX_NAME = '%1' group by i.RDB$RELATION_NAME, i.RDB$INDEX_INACTIVE")
                                .arg(QString::fromLatin1(c.index));
        // The expected text is TABLE:COLUMN:0, e.g. TBL_CHECK:DT_CHECK:0 for the first case.
        EXPECT_EQ(db.scalar(sql).toString(), QStringLiteral("%1:%2:0").arg(QString::fromLatin1(c.table), QString::fromLatin1(c.column))) << c.index;
    }
}
