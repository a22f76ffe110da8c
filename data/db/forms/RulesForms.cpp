#include "data/db/forms/RulesForms.h"
#include "data/db/forms/StatementText.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringMatcher>

#include <algorithm>

namespace finalrules {
namespace {

const char *const kMarkPrefix = "KvironDesk rules ";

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

QHash<QString, QString> definitionsIn(const std::vector<fb::ScriptStatement> &statements, const QStringList &names)
{
    // A statement that defines one of the names holds it: the others are not parsed.
    std::vector<QStringMatcher> holds;
    for (const QString &name : names)
        holds.emplace_back(name, Qt::CaseInsensitive);
    const auto holdsAName = [&holds](const QString &sql) {
        return std::any_of(holds.begin(), holds.end(), [&sql](const QStringMatcher &matcher) { return matcher.indexIn(sql) >= 0; });
    };
    QHash<QString, QString> last;
    for (const fb::ScriptStatement &statement : statements) {
        Definition definition;
        if (statement.kind == fb::ScriptStatement::Sql && holdsAName(statement.sql) && parseDefinition(statement.sql, definition)
            && names.contains(definition.name, Qt::CaseInsensitive))
            last.insert(definition.name, QStringLiteral("CREATE OR ALTER ") + definition.kind + QLatin1Char(' ') + definition.name + definition.rest);
    }
    return last;
}

std::vector<fb::ScriptStatement> statementsOf(const QString &creationScript, const QString &upgradeScript)
{
    std::vector<fb::ScriptStatement> statements = fb::ScriptParser::parse(creationScript);
    for (fb::ScriptStatement &statement : fb::ScriptParser::parse(upgradeScript))
        statements.push_back(std::move(statement));
    return statements;
}

QString markOf(const QString &creationScript, const QString &upgradeScript)
{
    const QHash<QString, QString> forms = definitionsIn(statementsOf(creationScript, upgradeScript), ruleNames());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &name : ruleNames())
        hash.addData(forms.value(name).toUtf8());
    return QString::fromLatin1(kMarkPrefix) + QString::fromLatin1(hash.result().toHex().left(16));
}

}
