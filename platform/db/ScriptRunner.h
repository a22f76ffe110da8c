#pragma once
#include "platform/db/Error.h"
#include "platform/db/ScriptParser.h"
#include <QStringList>
#include <functional>

namespace fb {

class Attachment;
class Statement;
class Transaction;

// Runs a script statement by statement in one transaction: commit-retaining after every
// DDL statement, COMMIT WORK commits. A failing statement goes to the error handler,
// which skips it (the run goes on) or aborts (run() throws that error).
//
//     ScriptRunner runner(db, tr);
//     runner.setScript(text);
//     runner.skipToMarker("/* Обновление после версии 30 */");
//     runner.setErrorHandler([](const Error &e, const ScriptStatement &s) { show(e, s); return ScriptRunner::Skip; });
//     runner.run();
class ScriptRunner
{
public:
    enum ErrorAction {
        Skip,
        Abort
    };
    using ErrorHandler = std::function<ErrorAction(const Error &error, const ScriptStatement &statement)>;

    ScriptRunner(Attachment &attachment, Transaction &transaction);

    void setScript(const QString &text);
    // The script as lines; callers may drop lines from the front themselves.
    QStringList &lines() { return lines_; }
    QString script() const { return lines_.join(u'\n'); }
    // Drops the lines before the first one whose text, trimmed, equals `marker` exactly.
    // Returns false, leaving no lines, when there is no such line.
    bool skipToMarker(const QString &marker);

    // Without a handler a failing statement aborts.
    void setErrorHandler(ErrorHandler handler) { handler_ = std::move(handler); }

    // Throws fb::Error when the script cannot be split into statements.
    void check() const;
    // Checks, then runs every statement. Returns the number of statements that ran.
    int run();

private:
    void runStatement(Statement &statement, const QString &sql);

    Attachment &attachment_;
    Transaction &transaction_;
    QStringList lines_;
    ErrorHandler handler_;
};

} // namespace fb
