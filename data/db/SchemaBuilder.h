#pragma once
#include <QString>

#include <functional>

namespace fb {
class Attachment;
class Transaction;
}

// Runs the embedded database scripts on an open attachment, statement by statement;
// a failing statement goes to the error handler and is skipped. The one known failure
// of the upgrade script (step 36's index, where step 32 already made it) is skipped
// without reaching the handler.
class SchemaBuilder
{
public:
    // The engine's message and the failing statement's text.
    using StatementErrorHandler = std::function<void(const QString &message, const QString &statement)>;

    SchemaBuilder(fb::Attachment &db, fb::Transaction &tr, StatementErrorHandler onStatementError);

    // Checks the script and runs it. Throws fb::Error when the runner fails as a whole
    // (the check fails, the connection breaks); single statements never throw.
    void run(const QString &script);

    // The schema version stored in BASE_VERSION.
    int storedVersion();

    void runCreationScript();
    // Runs the upgrade steps from the stored version up to, not including, step
    // `untilVersion` (all remaining steps by default).
    void upgrade(int untilVersion = 0);

    // The upgrade script from the marker of `fromVersion` to just before the marker of
    // `untilVersion` (to the end when that marker does not exist or is 0).
    static QString upgradeSteps(int fromVersion, int untilVersion = 0);

    // The statement makes the index that step 36 repeats, and that index exists.
    static bool isKnownDuplicate(fb::Attachment &db, const QString &sql);

private:
    fb::Attachment &db_;
    fb::Transaction &tr_;
    StatementErrorHandler onStatementError_;
};
