#pragma once
#include <QString>
#include <vector>

namespace fb {

// One statement of a script, as the runner executes it.
struct ScriptStatement
{
    enum Kind {
        Sql,
        Commit,
        Rollback
    };
    Kind kind = Sql;
    QString sql;  // without its terminator
    int line = 0; // 0-based line of the script where it starts
};

// Splits a script into statements: ";" or the terminator set by SET TERM, comments
// (-- and /* */) and quoted strings respected; COMMIT [WORK] and ROLLBACK [WORK] become
// their own kinds; SET TERM, SET SQL DIALECT, SET NAMES and SET AUTODDL are consumed.
class ScriptParser
{
public:
    // Throws fb::Error when a string, quoted name or comment is not closed, or SET TERM
    // has no terminator; nothing of such a script should run.
    static std::vector<ScriptStatement> parse(const QString &script);
};

} // namespace fb
