#pragma once
#include "data/receipt/ReceiptNumbers.h"
#include <QList>

// The sums of one receipt line as the lines dataset gives them.
struct LineSums
{
    Kopecks sumLine = 0;         // SUM_LINE
    Kopecks sumWithDiscount = 0; // SUM_WITH_DISCOUNT
};

// The receipt's totals in kopecks; labels are rendered from them.
struct ReceiptTotals
{
    Kopecks beforeDiscount = 0;
    Kopecks afterDiscount = 0;
    int positions = 0;
    Kopecks discount() const { return beforeDiscount - afterDiscount; }
};

// The totals as SQLSetCheckParams writes them on the open receipt's row: kept after a
// write, so the same values are not written again.
struct CheckParams
{
    int checkId = 0;
    Kopecks sum = 0;          // SUM_CHECK, the total before discount
    int positions = 0;        // POSITIONS_IN_CHECK
    std::int64_t percent = 0; // PROC_DISCOUNT_CHECK in hundredths
    Kopecks discount = 0;     // SUM_DISCOUNT_CHECK
    int userId = 0;           // USER_ID
    bool operator==(const CheckParams &) const = default;
};

namespace receipt {

// The row's values for these totals; `percent` in hundredths.
CheckParams checkParamsOf(int checkId, const ReceiptTotals &totals, std::int64_t percent, int userId);

ReceiptTotals totalsOf(const QList<LineSums> &lines);

}
