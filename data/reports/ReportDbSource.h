#pragma once
// The report layer over the database: statement rows as report datasets,
// template connections through the Firebird layer, and the connection
// variables of the reports page.

#include "platform/db/ConnectOptions.h"
#include "platform/report/Environment.h"

#include <functional>

namespace fb {
class Attachment;
class Statement;
}
namespace report {
class Report;
}

namespace reports {

// The rows a select yields from where its cursor stands, copied, so the
// report walks them on its own; executes the statement when it has no rows open.
report::DatasetPtr snapshotRows(fb::Statement &select);

// Runs a template's query on a connection of its own (read-only, then
// detached); fb::Error becomes report::Error.
report::ConnectionOpener databaseConnectionOpener(const QString &clientLibrary);

}

// Variables "DBName", "DBUser", "DBPassword", "DBRole", "DBCharset" of the
// category " Параметры БД", answered from the open connection at the moment a
// template asks; "DBPassword" reaches only the template's connection objects.
// Other names go to fallback, when given.
inline const QString ConnectionVariablesCategory = QStringLiteral(" Параметры БД");
namespace reports {

void offerConnectionVariables(report::Report &Report, std::function<fb::ConnectOptions()> Connection, report::VariableHandler Fallback = {});

}
