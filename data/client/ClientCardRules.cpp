/*
 * Checks a client's name before saving and refuses names that are empty or only blanks.
 */
#include "data/client/ClientCardRules.h"

namespace client {

QString refusalOfName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Не указано наименование клиента. Клиент без наименования не сохраняется.");
    return {};
}

}
