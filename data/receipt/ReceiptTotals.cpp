/*
 * Sums receipt lines into totals and turns totals into the values for the open receipt's row,
 * where the discount is the total before discount minus the total after it.
 */
#include "data/receipt/ReceiptTotals.h"

ReceiptTotals receipt::totalsOf(const QList<LineSums> &lines)
{
    ReceiptTotals totals;
    for (const LineSums &line : lines) {
        totals.beforeDiscount += line.sumLine;
        totals.afterDiscount += line.sumWithDiscount;
        ++totals.positions;
    }
    return totals;
}

CheckParams receipt::checkParamsOf(int checkId, const ReceiptTotals &totals, std::int64_t percent, int userId)
{
    return {checkId, totals.beforeDiscount, totals.positions, percent, totals.discount(), userId};
}
