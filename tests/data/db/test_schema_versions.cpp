#include "tests/support/dbtest/TempDatabase.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

using schematest::SchemaDatabase;

namespace {

// The schema as the system tables describe it, with the engine's generated names
// (RDB$nnn domains of columns, INTEG_nn constraints) left out.
const char *const kMetadataQueries[] = {
    "select r.RDB$RELATION_NAME, r.RDB$RELATION_TYPE, rf.RDB$FIELD_NAME, rf.RDB$FIELD_POSITION,"
    " iif(rf.RDB$FIELD_SOURCE starting with 'RDB$', '', rf.RDB$FIELD_SOURCE), f.RDB$FIELD_TYPE,"
    " f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_LENGTH, f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION,"
    " f.RDB$CHARACTER_LENGTH, f.RDB$SEGMENT_LENGTH, rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG,"
    " cast(rf.RDB$DEFAULT_SOURCE as varchar(200)), cast(f.RDB$DEFAULT_SOURCE as varchar(200))"
    " from RDB$RELATIONS r join RDB$RELATION_FIELDS rf on rf.RDB$RELATION_NAME = r.RDB$RELATION_NAME"
    " join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
    " where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 order by 1, 3",
    "select RDB$FIELD_NAME, RDB$FIELD_TYPE, RDB$FIELD_LENGTH, RDB$FIELD_SCALE, RDB$NULL_FLAG,"
    " cast(RDB$DEFAULT_SOURCE as varchar(200)), cast(RDB$VALIDATION_SOURCE as varchar(200))"
    " from RDB$FIELDS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$FIELD_NAME not starting with 'RDB$' order by 1",
    "select i.RDB$INDEX_NAME, i.RDB$RELATION_NAME, i.RDB$UNIQUE_FLAG, i.RDB$INDEX_TYPE,"
    " cast(i.RDB$EXPRESSION_SOURCE as varchar(300)), s.RDB$FIELD_NAME, s.RDB$FIELD_POSITION, i.RDB$FOREIGN_KEY"
    " from RDB$INDICES i left join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME"
    " where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 and i.RDB$INDEX_NAME not starting with 'RDB$'"
    " order by 1, 7",
    "select c.RDB$CONSTRAINT_NAME, c.RDB$CONSTRAINT_TYPE, c.RDB$RELATION_NAME,"
    " iif(c.RDB$INDEX_NAME starting with 'RDB$', '', c.RDB$INDEX_NAME), rc.RDB$UPDATE_RULE, rc.RDB$DELETE_RULE"
    " from RDB$RELATION_CONSTRAINTS c left join RDB$REF_CONSTRAINTS rc on rc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME"
    " where c.RDB$CONSTRAINT_NAME not starting with 'INTEG_' and c.RDB$RELATION_NAME not starting with 'RDB$'"
    " and c.RDB$RELATION_NAME not starting with 'MON$' order by 1",
    "select RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE,"
    " cast(RDB$TRIGGER_SOURCE as varchar(8000))"
    " from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1",
    "select RDB$PROCEDURE_NAME, RDB$PROCEDURE_TYPE, cast(RDB$PROCEDURE_SOURCE as varchar(16000))"
    " from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1",
    "select p.RDB$PROCEDURE_NAME, p.RDB$PARAMETER_NAME, p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER,"
    " f.RDB$FIELD_TYPE, f.RDB$FIELD_LENGTH, f.RDB$FIELD_SCALE, p.RDB$FIELD_SOURCE starting with 'RDB$'"
    " from RDB$PROCEDURE_PARAMETERS p join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE"
    " where coalesce(p.RDB$SYSTEM_FLAG, 0) = 0 order by 1, 3, 4",
    "select RDB$GENERATOR_NAME from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1",
    "select RDB$EXCEPTION_NAME, RDB$MESSAGE from RDB$EXCEPTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1",
};

QStringList metadata(fb::Attachment &db)
{
    QStringList lines;
    for (const char *query : kMetadataQueries) {
        fb::Transaction tr(db);
        fb::Statement select(db, tr, QString::fromUtf8(query), fb::Statement::Parameters::None);
        select.execute();
        while (select.next()) {
            QStringList values;
            for (int i = 0; i < select.fieldCount(); ++i)
                values.append(select.value(i).toString().trimmed());
            lines.append(values.join(QLatin1Char('|')));
        }
    }
    return lines;
}

int storedVersion(fb::Attachment &db)
{
    fb::Transaction tr(db);
    fb::Statement version(db, tr, QStringLiteral("select gen_id(BASE_VERSION, 0) from RDB$DATABASE"));
    return version.executeScalar().toInt();
}

class SchemaVersions : public ::testing::TestWithParam<int>
{
};

}

// A database built at an older version and upgraded ends like a new one.
TEST_P(SchemaVersions, UpgradedDatabaseEqualsAFreshOne)
{
    const int version = GetParam();
    SchemaDatabase fresh;
    const QStringList expected = metadata(fresh.attachment());

    dbtest::TempDatabase old;
    old.attachment().disconnect();
    schematest::setAsyncWrites(old.path());
    old.attachment().connect(old.options());
    QStringList errors;
    auto record = [&](const QString &message, const QString &) { errors.append(message); };
    schematest::buildAtVersion(old.attachment(), version, record);
    EXPECT_EQ(storedVersion(old.attachment()), version);
    schematest::upgradeToCurrent(old.attachment(), record);
    EXPECT_EQ(storedVersion(old.attachment()), 45);

    // Only the index that step 36 makes again fails, and only where step 32 made it.
    const int expectedErrors = 1;
    ASSERT_EQ(errors.size(), expectedErrors) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.first().contains(QLatin1String("TBL_PRIHOD_DOC_LINES_IDX1")));

    const QStringList actual = metadata(old.attachment());
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(FromVersion, SchemaVersions, ::testing::Values(5, 20, 30, 33, 44));
