#include "data/db/FinalRules.h"

#include "data/db/DbScripts.h"
#include "data/db/SchemaBuilder.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/ScriptParser.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>

#include <future>
#include <system_error>

namespace finalrules {
namespace {

// The kind (TRIGGER or PROCEDURE), name and the text after the name of a statement
// that defines a body.
struct Definition
{
    QString kind;
    QString name;
    QString rest;
};

bool parseDefinition(const QString &sql, Definition &out)
{
    static const QRegularExpression head(QStringLiteral("^(?:CREATE\\s+OR\\s+ALTER|RECREATE|CREATE|ALTER)\\s+(TRIGGER|PROCEDURE)\\s+(\\w+)\\b(.*)$"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression body(QStringLiteral("\\bAS\\b"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(dbscripts::withoutLeadingComments(sql));
    // "ALTER TRIGGER X INACTIVE" and the like change a flag, not the body.
    if (!match.hasMatch() || !match.captured(3).contains(body))
        return false;
    out = {match.captured(1).toUpper(), match.captured(2).toUpper(), match.captured(3)};
    return true;
}

std::vector<fb::ScriptStatement> scriptStatements(int beforeVersion)
{
    std::vector<fb::ScriptStatement> statements = fb::ScriptParser::parse(dbscripts::creationScript());
    const QString upgrade = beforeVersion > 0 ? SchemaBuilder::upgradeSteps(1, beforeVersion) : dbscripts::upgradeScript();
    for (fb::ScriptStatement &statement : fb::ScriptParser::parse(upgrade))
        statements.push_back(std::move(statement));
    return statements;
}

const char *const kMarkPrefix = "KvironDesk rules ";

using ErrorHandler = std::function<void(const QString &, const QString &)>;

// The final forms of ruleNames(), read once from the embedded scripts.
const QHash<QString, QString> &finalForms()
{
    static const QHash<QString, QString> forms = definitionsOf(ruleNames(), 0);
    return forms;
}

}

const QStringList &ruleNames()
{
    // Pricing (an empty or non-numeric setting), the reservation moves of deletion and
    // return, the recount (state alone, the lock in one step) and the all-or-nothing
    // close of a stock count; pricing and pack size leave lines of closed receipts alone.
    static const QStringList names = {
        QStringLiteral("TCL_DISCOUNT_PRICE_SET"),
        QStringLiteral("TCL_RESERVER_TOVAR_DELETED"),
        QStringLiteral("TBL_CHECK_BD0"),
        QStringLiteral("TBL_CHECK_SALED"),
        QStringLiteral("RECALC_BALANCE"),
        QStringLiteral("END_INVENTARIZATION"),
        QStringLiteral("TBL_CHECK_LINES_SET_FASOVKA"),
    };
    return names;
}

QHash<QString, QString> definitionsOf(const QStringList &names, int beforeVersion)
{
    QHash<QString, QString> last;
    for (const fb::ScriptStatement &statement : scriptStatements(beforeVersion)) {
        Definition definition;
        if (statement.kind == fb::ScriptStatement::Sql && parseDefinition(statement.sql, definition) && names.contains(definition.name, Qt::CaseInsensitive))
            last.insert(definition.name, QStringLiteral("CREATE OR ALTER ") + definition.kind + QLatin1Char(' ') + definition.name + definition.rest);
    }
    return last;
}

QString definitionOf(const QString &name, int beforeVersion) { return definitionsOf({name.toUpper()}, beforeVersion).value(name.toUpper()); }

QString mark()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QHash<QString, QString> forms = finalForms();
    for (const QString &name : ruleNames())
        hash.addData(forms.value(name).toUtf8());
    return QString::fromLatin1(kMarkPrefix) + QString::fromLatin1(hash.result().toHex().left(16));
}

void prepareInBackground()
{
    static const std::future<void> reading = [] {
        try {
            return std::async(std::launch::async, [] { (void)finalForms(); });
        } catch (const std::system_error &) {
            return std::future<void>(); // read on first use instead
        }
    }();
}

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
