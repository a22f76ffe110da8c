#pragma once
#include <functional>

namespace fb {
class Attachment;
class Transaction;
}

enum class StockCountCloseResult {
    Closed,
    CountChanged, // the running count is not the one the screen shows (closed elsewhere)
    Failed,       // the closing procedure left the count running
};

// Closes the running count `shownCount` on the sheet's transaction: the backup
// (before the procedure; its error is thrown and nothing else runs), then
// END_INVENTARIZATION under the write-off basis and the user. The procedure keeps
// the count running when it fails; that is read back and answered as Failed,
// with the transaction rolled back retaining. A close running elsewhere is waited for;
// once it has committed this one is Closed with nothing more done, and a sheet that
// still holds rows after the count ended elsewhere is CountChanged.
StockCountCloseResult closeStockCount(fb::Attachment &db, fb::Transaction &trInv, int shownCount, int writeOffBasis, int userId,
                                      const std::function<void()> &backup);
