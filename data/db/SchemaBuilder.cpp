/*
 * Runs the embedded scripts through the script runner, inside the caller's attachment and
 * transaction. upgrade reads the stored BASE_VERSION, cuts the upgrade script from that version's
 * marker with upgradeSteps, and runs the result. Each failing statement is skipped and reported,
 * except the known repeated index, while a dropped connection aborts the run.
 */
#include "data/db/SchemaBuilder.h"

#include "data/db/DbScripts.h"
#include "data/db/SchemaInfo.h"
#include "data/db/forms/StatementText.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/ScriptRunner.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

namespace {

// Step 36 makes again the index that step 32 made; on such a database the statement
// fails and changes nothing.
const char *const kKnownDuplicateIndex = "TBL_PRIHOD_DOC_LINES_IDX1";

bool createsIndex(const QString &sql, const QString &name)
{
    // Matches, for example, "CREATE UNIQUE DESCENDING INDEX TBL_X ON ..." and captures TBL_X.
    // Leading comments are stripped first, and the name must be followed by whitespace.
    static const QRegularExpression createIndex(QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?(?:ASC\\w*\\s+|DESC\\w*\\s+)?INDEX\\s+(\\w+)\\s"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = createIndex.match(dbscripts::withoutLeadingComments(sql));
    return match.hasMatch() && match.captured(1).compare(name, Qt::CaseInsensitive) == 0;
}

}

bool SchemaBuilder::isKnownDuplicate(fb::Attachment &db, const QString &sql)
{
    const QString name = QString::fromLatin1(kKnownDuplicateIndex);
    // Both must hold: a statement making that index on a database that lacks it is reported like
    // any other failure.
    return createsIndex(sql, name) && schemainfo::indexExists(db, name);
}

SchemaBuilder::SchemaBuilder(fb::Attachment &db, fb::Transaction &tr, StatementErrorHandler onStatementError)
    : db_(db), tr_(tr), onStatementError_(std::move(onStatementError))
{}

void SchemaBuilder::run(const QString &script)
{
    fb::ScriptRunner runner(db_, tr_);
    runner.setScript(script);
    runner.setErrorHandler([this](const fb::Error &error, const fb::ScriptStatement &statement) {
        if (!db_.isConnected())
            return fb::ScriptRunner::Abort;
        if (onStatementError_ && !isKnownDuplicate(db_, statement.sql))
            onStatementError_(error.message(), statement.sql);
        return fb::ScriptRunner::Skip;
    });
    runner.run();
}

int SchemaBuilder::storedVersion()
{
    // gen_id with a step of 0 reads the generator without advancing it.
    fb::Statement version(db_, tr_, QStringLiteral("select gen_id(BASE_VERSION, 0) from RDB$DATABASE"));
    return version.executeScalar().toInt();
}

void SchemaBuilder::runCreationScript() { run(dbscripts::creationScript()); }

void SchemaBuilder::upgrade(int untilVersion)
{
    const QString steps = upgradeSteps(storedVersion(), untilVersion);
    if (!steps.isEmpty())
        run(steps);
}

QString SchemaBuilder::upgradeSteps(int fromVersion, int untilVersion)
{
    // With fromVersion 48 and untilVersion 50, the result runs from the marker of 48 to the line
    // before the marker of 50. With no marker of 48, the result is empty.
    QStringList lines = dbscripts::linesFromMarker(dbscripts::upgradeScript().split(QLatin1Char('\n')), fromVersion);
    if (untilVersion > 0) {
        for (int i = 0; i < lines.size(); ++i) {
            if (dbscripts::isUpgradeMarker(lines[i], untilVersion)) {
                lines = lines.mid(0, i);
                break;
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}
