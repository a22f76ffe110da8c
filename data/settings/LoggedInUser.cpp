/*
 * Lists every TBL_TYPES_PAY row as a PayType, in ascending ID order, for building the form's
 * payment type lines.
 */
#include "data/settings/LoggedInUser.h"
#include "platform/db/Statement.h"

QList<PayType> SQLListPayTypes(fb::Attachment &db, fb::Transaction &tr)
{
    fb::Statement list(db, tr, QStringLiteral("select ID, NAME_PAY from TBL_TYPES_PAY order by ID"));
    list.execute();
    QList<PayType> types;
    while (list.next())
        types.append({list.value(0).toInt(), list.value(1).toString()});
    return types;
}
