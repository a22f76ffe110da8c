#pragma once
#include "platform/db/ScriptParser.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The forms of the mended database rules as the scripts' statements define them, and
// their mark. Apart from the data module: the build works the mark out with it.
namespace finalrules {

// The mended triggers and procedures, in the order they are applied.
const QStringList &ruleNames();

// The last definitions of `names` among the statements by name (upper case), each
// written as CREATE OR ALTER.
QHash<QString, QString> definitionsIn(const std::vector<fb::ScriptStatement> &statements, const QStringList &names);

// The statements of the creation script, then those of the upgrade script.
std::vector<fb::ScriptStatement> statementsOf(const QString &creationScript, const QString &upgradeScript);

// The mark of the forms of ruleNames() that the creation and upgrade scripts end with.
QString markOf(const QString &creationScript, const QString &upgradeScript);

}
