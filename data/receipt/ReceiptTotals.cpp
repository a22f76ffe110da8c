#include "ReceiptTotals.h"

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
