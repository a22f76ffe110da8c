#pragma once
#include "ReceiptNumbers.h"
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

namespace receipt {

ReceiptTotals totalsOf(const QList<LineSums> &lines);

}
