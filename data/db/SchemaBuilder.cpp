#include "data/db/SchemaBuilder.h"

#include "data/db/DbScripts.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

namespace {

struct ScriptPiece
{
    bool commit = false;
    QString sql;
};

// Temporary splitter until the access layer's runner is in place.
QList<ScriptPiece> splitScript(const QString &script)
{
    QList<ScriptPiece> pieces;
    QString terminator = QStringLiteral(";");
    QString current;
    const int n = int(script.size());
    int i = 0;
    auto flush = [&] {
        const QString sql = current.trimmed();
        current.clear();
        if (sql.isEmpty())
            return;
        static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                               QRegularExpression::CaseInsensitiveOption);
        const auto term = setTerm.match(sql);
        if (term.hasMatch()) {
            terminator = term.captured(1);
            return;
        }
        pieces.append({commit.match(sql).hasMatch(), sql});
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const int end = int(script.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                throw fb::Error(QStringLiteral("unclosed comment"));
            if (!current.trimmed().isEmpty())
                current += script.mid(i, end + 2 - i);
            i = end + 2;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            const int end = int(script.indexOf(QLatin1Char('\n'), i));
            i = end < 0 ? n : end;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int end = i + 1;
            while (true) {
                end = int(script.indexOf(c, end));
                if (end < 0)
                    throw fb::Error(QStringLiteral("unclosed string"));
                if (end + 1 < n && script[end + 1] == c) {
                    end += 2;
                    continue;
                }
                break;
            }
            current += script.mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        if (script.mid(i, terminator.size()) == terminator) {
            flush();
            i += int(terminator.size());
            continue;
        }
        current += c;
        ++i;
    }
    flush();
    return pieces;
}

}

SchemaBuilder::SchemaBuilder(fb::Attachment &db, fb::Transaction &tr, StatementErrorHandler onStatementError)
    : db_(db), tr_(tr), onStatementError_(std::move(onStatementError))
{
}

void SchemaBuilder::run(const QString &script)
{
    const QList<ScriptPiece> pieces = splitScript(script);
    for (const ScriptPiece &piece : pieces) {
        if (piece.commit) {
            tr_.commitRetaining();
            continue;
        }
        try {
            fb::Statement statement(db_, tr_, piece.sql, fb::Statement::Parameters::None);
            statement.execute();
            tr_.commitRetaining();
        } catch (const fb::Error &error) {
            if (!db_.isConnected())
                throw;
            if (onStatementError_)
                onStatementError_(error.message(), piece.sql);
        }
    }
}

int SchemaBuilder::storedVersion()
{
    fb::Statement version(db_, tr_, QStringLiteral("select gen_id(BASE_VERSION, 0) from RDB$DATABASE"));
    return version.executeScalar().toInt();
}

void SchemaBuilder::runCreationScript()
{
    run(dbscripts::creationScript());
}

void SchemaBuilder::upgrade(int untilVersion)
{
    const QString steps = upgradeSteps(storedVersion(), untilVersion);
    if (!steps.isEmpty())
        run(steps);
}

QString SchemaBuilder::upgradeSteps(int fromVersion, int untilVersion)
{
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
