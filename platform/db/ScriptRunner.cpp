/*
 * Runs a script held as lines: run() joins them, splits the text with ScriptParser and executes
 * each statement on one reused Statement in the shared transaction. COMMIT and ROLLBACK go to the
 * transaction itself, and SQL goes through runStatement, which brackets DDL with retaining
 * commits. An error from any statement passes to the handler, whose answer decides whether the
 * loop goes on.
 */
#include "platform/db/ScriptRunner.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace fb {

ScriptRunner::ScriptRunner(Attachment &attachment, Transaction &transaction) : attachment_(attachment), transaction_(transaction) {}

void ScriptRunner::setScript(const QString &text)
{
    QString normalized = text;
    // CRLF becomes LF before the split, so script() rejoins the lines with plain LF and no line
    // carries a stray carriage return.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines_ = normalized.split(u'\n');
}

bool ScriptRunner::skipToMarker(const QString &marker)
{
    while (!lines_.isEmpty()) {
        if (lines_.front().trimmed() == marker)
            return true;
        lines_.removeFirst();
    }
    return false;
}

void ScriptRunner::check() const { ScriptParser::parse(script()); }

void ScriptRunner::runStatement(Statement &statement, const QString &sql)
{
    statement.setSql(sql);
    // kind() prepares the text, so a statement the engine rejects throws here before anything of
    // it runs.
    if (statement.kind() != Statement::Kind::Ddl) {
        statement.execute();
        statement.close();
        return;
    }
    // A DDL statement is committed on its own, so that a change refused only at commit
    // can be undone without losing the statements before it.
    transaction_.commitRetaining();
    statement.execute();
    try {
        transaction_.commitRetaining();
    } catch (const Error &) {
        transaction_.rollbackRetaining();
        throw;
    }
}

int ScriptRunner::run()
{
    const std::vector<ScriptStatement> statements = ScriptParser::parse(script());
    Statement statement(attachment_, transaction_, {}, Statement::Parameters::None);
    int executed = 0;
    for (const ScriptStatement &item : statements) {
        try {
            switch (item.kind) {
            case ScriptStatement::Commit: transaction_.commit(); break;
            case ScriptStatement::Rollback: transaction_.rollback(); break;
            case ScriptStatement::Sql: runStatement(statement, item.sql); break;
            }
            // Commit and rollback count as executed too; a statement the handler skipped is not
            // counted.
            ++executed;
        } catch (const Error &error) {
            if (!handler_ || handler_(error, item) == Abort)
                throw;
        }
    }
    return executed;
}

} // namespace fb
