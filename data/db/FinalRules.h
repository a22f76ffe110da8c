#pragma once
#include "data/db/forms/RulesForms.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace fb {
class Attachment;
}

// The final forms of the database rules that were mended after earlier installations
// had brought databases to the current version. Such a database still holds the
// earlier forms, which no marker step replaces, so they are applied again when the
// database's mark says it does not hold these forms yet.
namespace finalrules {

// The last definitions of `names` in the creation and upgrade scripts by name (upper
// case), each written as CREATE OR ALTER; see definitionOf.
QHash<QString, QString> definitionsOf(const QStringList &names, int beforeVersion = 0);

// The last definition of `name` in the creation and upgrade scripts, written as
// CREATE OR ALTER (empty when the scripts do not define it). With `beforeVersion`
// above 0 only the creation script and the steps before that version's marker count:
// the form a database of that version holds.
QString definitionOf(const QString &name, int beforeVersion = 0);

// The mark stored with a database that holds the forms above (changes with them):
// markOf() the embedded scripts, worked out when the program was built.
QString mark();
// The mark the database holds (empty when none).
QString storedMark(fb::Attachment &db);

// Applies every final form, each in its own transaction, and then stores the mark.
// A failing definition goes to onError (engine message, statement) and leaves the
// mark unset, so the next start tries again. Answers whether all were applied.
bool apply(fb::Attachment &db, const std::function<void(const QString &, const QString &)> &onError);

// Applies the final forms when the stored mark differs from mark().
bool applyWhenMissing(fb::Attachment &db, const std::function<void(const QString &, const QString &)> &onError);

}
