/*
 * Table-driven tests of NamedParameters::parse, which turns ":name" placeholders into "?" markers
 * for the engine. Each case gives the input, the expected engine text, the distinct names in upper
 * case and first-seen order, and for each marker the index of its name. Text inside string
 * literals, q-quotes, quoted identifiers, comments, array slices and routine bodies is left
 * untouched.
 */
#include "platform/db/NamedParameters.h"
#include <gtest/gtest.h>

using fb::NamedParameters;

struct ParamCase
{
    const char *label;
    const char *sql;
    const char *engineSql;
    QStringList names;
    // One entry per "?" in engineSql, each an index into names; in repeated_name, {0, 1, 0} means
    // the first and third markers both take ID.
    std::vector<int> positions;
};

// Failure output shows the case's label instead of the raw struct.
void PrintTo(const ParamCase &c, std::ostream *os) { *os << c.label; }

class NamedParametersCases : public ::testing::TestWithParam<ParamCase>
{};

TEST_P(NamedParametersCases, Rewrite)
{
    const ParamCase &c = GetParam();
    const NamedParameters parsed = NamedParameters::parse(QString::fromUtf8(c.sql));
    EXPECT_EQ(parsed.sql, QString::fromUtf8(c.engineSql));
    EXPECT_EQ(parsed.names, c.names);
    EXPECT_EQ(parsed.positions, c.positions);
}

// Names fold to upper case, so :id and :ID share slot 0, and :Имя becomes ИМЯ. Digits, "_" and "$"
// belong to a name (D_1$). In execute block only the input list is rewritten; :Z and :X in the
// body are local variables and stay. A block body or trigger body alone yields no names, and
// neither does an unterminated literal, which leaves the rest unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedParametersCases,
    ::testing::Values(
        ParamCase{"repeated_name",
                  "select * from T where A = :id and B = :Name or C = :ID",
                  "select * from T where A = ? and B = ? or C = ?",
                  {"ID", "NAME"},
                  {0, 1, 0}},
        ParamCase{"literal_and_line_comment",
                  "update T set S = ':NOT' where X = :X -- :COMMENT\n and Y = 'it''s :Q'",
                  "update T set S = ':NOT' where X = ? -- :COMMENT\n and Y = 'it''s :Q'",
                  {"X"},
                  {0}},
        ParamCase{"quoted_name_block_comment", "select \"A:B\" /* :C */ from T where D=:D_1$", "select \"A:B\" /* :C */ from T where D=?", {"D_1$"}, {0}},
        ParamCase{"alternative_quote", "select q'{:no}' from T where A = :A", "select q'{:no}' from T where A = ?", {"A"}, {0}},
        ParamCase{"array_slice_cyrillic_name", "select A[1:2] from T where Б = :Имя", "select A[1:2] from T where Б = ?", {"ИМЯ"}, {0}},
        ParamCase{"execute_block_inputs_only",
                  "execute block (X integer = :X) returns (Y integer) as declare Z integer; begin select 1 from T into :Z; Y = :X; suspend; end",
                  "execute block (X integer = ?) returns (Y integer) as declare Z integer; begin select 1 from T into :Z; Y = :X; suspend; end",
                  {"X"},
                  {0}},
        ParamCase{"execute_block_body",
                  "execute block as begin if (1=1) then insert into T values (:V); end",
                  "execute block as begin if (1=1) then insert into T values (:V); end",
                  {},
                  {}},
        ParamCase{"trigger_body",
                  "create or alter trigger TR for T before insert as begin new.ID = :x; end",
                  "create or alter trigger TR for T before insert as begin new.ID = :x; end",
                  {},
                  {}},
        ParamCase{"unterminated_literal", "select 'unterminated :A", "select 'unterminated :A", {}, {}}));
