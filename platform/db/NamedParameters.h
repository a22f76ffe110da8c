#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace fb {

// SQL with :NAME parameters rewritten to the engine's "?" positions.
// Colons inside literals, quoted names and comments stay; so do the local variables of a
// PSQL body (after AS of EXECUTE BLOCK, anywhere in CREATE/ALTER PROCEDURE, TRIGGER...).
// Names are case-insensitive (kept upper-case); one name may stand at several positions.
struct NamedParameters
{
    QString sql;                // the text for the engine
    QStringList names;          // distinct names, in order of first use
    std::vector<int> positions; // for each "?" the index into names

    static NamedParameters parse(const QString &sql);
};

} // namespace fb
