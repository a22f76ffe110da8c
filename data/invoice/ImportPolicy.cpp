#include "data/invoice/ImportPolicy.h"

namespace invoice {

ImportPolicy ImportPolicy::desk(const QString &pointCode, const QDate &closedDate)
{
    ImportPolicy policy;
    policy.pointCode = pointCode;
    policy.closedDate = closedDate;
    return policy;
}

ImportPolicy ImportPolicy::sync(const QString &pointCode)
{
    ImportPolicy policy;
    policy.pointCode = pointCode;
    policy.closedPeriodTest = false;
    policy.onlyLinesWithTradeNameId = true;
    policy.integerIds = true;
    policy.makerOnlyWithId = true;
    policy.recount = false;
    return policy;
}

}
