/*
 * Builds a database at each listed older version, upgrades it to the current version, and compares
 * its metadata line by line with a fresh template copy; upgrade errors are collected and must be
 * none.
 */
#include "data/db/DbScripts.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>


namespace {

// gen_id with increment 0 returns the stored version without changing it.
int storedVersion(fb::Attachment &db)
{
    fb::Transaction tr(db);
    fb::Statement version(db, tr, QStringLiteral("select gen_id(BASE_VERSION, 0) from RDB$DATABASE"));
    return version.executeScalar().toInt();
}

class SchemaVersions : public ::testing::TestWithParam<int>
{};

}

// A database built at an older version and upgraded ends like a new one.
TEST_P(SchemaVersions, UpgradedDatabaseEqualsAFreshOne)
{
    const int version = GetParam();
    dbtest::TestDatabase fresh = schematest::templateCopy();
    const QStringList expected = schematest::metadata(fresh.attachment());

    dbtest::TestDatabase old;
    // The connection is dropped while async writes are set on the file, then reopened before
    // building.
    old.attachment().disconnect();
    schematest::setAsyncWrites(old.path());
    old.attachment().connect(old.options());
    QStringList errors;
    // Errors are collected rather than stopping the build, so one assertion reports them all.
    auto record = [&](const QString &message, const QString &) { errors.append(message); };
    schematest::buildAtVersion(old.attachment(), version, record);
    EXPECT_EQ(storedVersion(old.attachment()), version);
    schematest::upgradeToCurrent(old.attachment(), record);
    EXPECT_EQ(storedVersion(old.attachment()), dbscripts::kCurrentVersion);

    // Step 36's index, which step 32 already made, is passed over without an error.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    const QStringList actual = schematest::metadata(old.attachment());
    // Sizes are compared first so the loop cannot index past either list; the first differing line
    // stops the test.
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(FromVersion, SchemaVersions, ::testing::Values(5, 20, 30, 33, 44, 45, 46, 47, 49));
