#pragma once
#include "platform/report/Environment.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Template.h"
#include <QHash>
#include <QSet>

namespace report {

// Everything a template is prepared with.
struct EngineInput
{
    QHash<QString, DatasetPtr> datasets; // keys in lower case
    VariableHandler variables;
    QSet<QString> secretVariables;
    QList<Function> functions;
    ConnectionOpener connectionOpener;
};

// Lays a template's bands out into pages. Throws Error when a template's own
// query fails.
PreparedReport prepareTemplate(const Template &tmpl, const EngineInput &input);

} // namespace report
