/*
 * Remembers, by kind and server id, the name last written in a file's transaction so that repeats
 * return false.
 */
#include "data/invoice/WrittenNames.h"

namespace invoice {

bool WrittenNames::write(QLatin1StringView kind, const QString &serverId, const QString &name)
{
    const QString key = QString(kind) + QLatin1Char('\n') + serverId;
    const auto found = written_.constFind(key);
    if (found != written_.constEnd() && (name.isEmpty() || *found == name))
        return false;
    if (found == written_.constEnd() || !name.isEmpty())
        written_.insert(key, name);
    return true;
}

}
