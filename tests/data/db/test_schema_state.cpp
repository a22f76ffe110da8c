/*
 * Reads the schema version and completeness flag in one call on a caller's open transaction. It
 * does this for an up-to-date database and for two changes that must make it read as incomplete: a
 * user row with a plain password, and a different database comment. Every case expects the current
 * script version and leaves the transaction active.
 */
#include "tests/data/db/RulesFixture.h"

#include "data/db/DbScripts.h"
#include "data/db/SchemaState.h"

namespace {

struct StateCase
{
    const char *name;
    const char *change; // run on the database first; nullptr for none
    bool complete;
};
// Lets gtest show a case by its name.
void PrintTo(const StateCase &c, std::ostream *os) { *os << c.name; }

class SchemaStateRead : public RulesFixture, public ::testing::WithParamInterface<StateCase>
{};

TEST_P(SchemaStateRead, VersionAndStateInOneRead)
{
    const StateCase &c = GetParam();
    if (c.change)
        exec(QString::fromUtf8(c.change));
    // The transaction belongs to the test, and read must leave it open.
    fb::Transaction tr(db.attachment());
    const std::optional<schemastate::State> state = schemastate::read(db.attachment(), tr);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->version, dbscripts::kCurrentVersion);
    EXPECT_EQ(state->complete, c.complete);
    EXPECT_TRUE(tr.isActive());
}

INSTANTIATE_TEST_SUITE_P(Databases, SchemaStateRead,
                         ::testing::Values(StateCase{"UpToDate", nullptr, true},
                                           StateCase{"PlainPasswordLeft", "insert into TBL_USERS (ID, NAME_USER, PASSWORD_USER) values (77, 'Старый', '4711')",
                                                     false},
                                           StateCase{"RulesNotMarked", "comment on database is 'older rules'", false}),
                         [](const auto &info) { return std::string(info.param.name); });

}
