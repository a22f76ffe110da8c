/*
 * Strips the spaces, block comments and line comments that come before a statement's first word.
 */
#include "data/db/forms/StatementText.h"

#include <QRegularExpression>

namespace dbscripts {

QString withoutLeadingComments(const QString &sql)
{
    static const QRegularExpression leading(QStringLiteral("^(?:\\s+|/\\*.*?\\*/|--[^\\n]*(?:\\n|$))*"), QRegularExpression::DotMatchesEverythingOption);
    return sql.mid(leading.match(sql).capturedLength());
}

}
