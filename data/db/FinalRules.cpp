/*
 * Reapplies the last CREATE OR ALTER forms of the listed rules to a database and records a build
 * mark in the database description. applyWhenMissing compares the stored mark with mark() and
 * calls apply only when they differ. apply runs each form in its own transaction and writes the
 * mark last, only after every form succeeded.
 */
#include "data/db/FinalRules.h"

#include "data/db/DbScripts.h"
#include "data/db/SchemaBuilder.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include "RulesBuiltMark.h"

#include <QHash>

#include <vector>

namespace finalrules {
namespace {

std::vector<fb::ScriptStatement> scriptStatements(int beforeVersion)
{
    // With beforeVersion 40, the statements are the creation script plus the upgrade steps from
    // the marker of 1 up to just before the marker of 40.
    return statementsOf(dbscripts::creationScript(), beforeVersion > 0 ? SchemaBuilder::upgradeSteps(1, beforeVersion) : dbscripts::upgradeScript());
}

using ErrorHandler = std::function<void(const QString &, const QString &)>;

// The final forms of ruleNames(), read once from the embedded scripts when applied.
const QHash<QString, QString> &finalForms()
{
    // Built on first use and kept for the life of the process.
    static const QHash<QString, QString> forms = definitionsOf(ruleNames(), 0);
    return forms;
}

}

QHash<QString, QString> definitionsOf(const QStringList &names, int beforeVersion) { return definitionsIn(scriptStatements(beforeVersion), names); }

// The name is upper-cased both for the request and for the lookup, to match the keys of the
// result.
QString definitionOf(const QString &name, int beforeVersion) { return definitionsOf({name.toUpper()}, beforeVersion).value(name.toUpper()); }

QString mark() { return QString::fromLatin1(kBuiltMark); }

QString storedMark(fb::Attachment &db)
{
    fb::Transaction tr(db, fb::TransactionOptions{.readOnly = true});
    fb::Statement select(db, tr, QStringLiteral("select RDB$DESCRIPTION from RDB$DATABASE"), fb::Statement::Parameters::None);
    const QString stored = select.executeScalar().toString();
    select.close();
    tr.commit();
    return stored;
}

bool apply(fb::Attachment &db, const ErrorHandler &onError)
{
    bool applied = true;
    for (const QString &name : ruleNames()) {
        const QString sql = finalForms().value(name);
        try {
            fb::Transaction tr(db);
            fb::Statement statement(db, tr, sql, fb::Statement::Parameters::None);
            statement.execute();
            tr.commit();
        } catch (const fb::Error &error) {
            // A lost connection ends the whole run. Other failures are reported, and the remaining
            // rules still run.
            if (!db.isConnected())
                throw;
            applied = false;
            if (onError)
                onError(error.message(), sql);
        }
    }
    if (!applied)
        return false;
    fb::Transaction tr(db);
    // The mark is program text, never outside input.
    fb::Statement comment(db, tr, QStringLiteral("COMMENT ON DATABASE IS '%1'").arg(mark()), fb::Statement::Parameters::None);
    comment.execute();
    tr.commit();
    return true;
}

bool applyWhenMissing(fb::Attachment &db, const ErrorHandler &onError)
{
    if (storedMark(db) == mark())
        return true;
    return apply(db, onError);
}

}
