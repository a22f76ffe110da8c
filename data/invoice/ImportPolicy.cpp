#include "data/invoice/ImportPolicy.h"
#include "data/invoice/FieldValues.h"
#include "data/invoice/InvoiceDocument.h"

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

bool isInClosedPeriod(const InvoiceDocument &document, const ImportPolicy &policy)
{
    if (!policy.closedPeriodTest || !policy.closedDate.isValid())
        return false;
    const auto dated = dateOf(document.header.text(QStringLiteral("DATA_DOC")));
    return dated && policy.closedDate >= *dated;
}

bool storesLines(const ReadResult &read, const ImportPolicy &policy)
{
    return read.status == ReadResult::Status::Invoice && read.document.pointId == policy.pointCode
           && !isInClosedPeriod(read.document, policy);
}

}
