#pragma once
#include "workplace/shared/IStockLineSink.h"
#include <optional>

// The receipt screen as the stock screen uses it: picks go to the open
// receipt (a receipt is opened first when none is), and portioning replaces a
// receipt line so that it follows the stock line's new pack size.
class IReceiptSink : public IStockLineSink
{
public:
    // The quantity of the open receipt's line of that stock line; none without one.
    virtual std::optional<double> receiptLineQuantity(int stockLineId) = 0;
    // Deletes the open receipt's line of that stock line and commits retaining TrCheck.
    virtual void deleteReceiptLine(int stockLineId) = 0;
};
