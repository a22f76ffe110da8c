#include "StockCountClose.h"
#include "InventoryHeader.h"
#include "InventorySql.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

StockCountCloseResult CloseStockCount(fb::Attachment &db, fb::Transaction &trInv, int shownCount, int writeOffBasis,
                                      int userId, const std::function<void()> &backup)
{
    trInv.ensureStarted();
    trInv.commitRetaining();
    InventoryHeader header(db, trInv);
    if (shownCount == 0 || header.currentCount() != shownCount)
        return StockCountCloseResult::CountChanged;
    if (backup)
        backup();
    try {
        fb::Statement end(db, trInv, inventorysql::endCount());
        end.setParam(QStringLiteral("OSNOV_SPISANIE"), writeOffBasis);
        end.setParam(QStringLiteral("USER_ID"), userId);
        end.execute();
    } catch (...) {
        trInv.rollbackRetaining();
        throw;
    }
    if (header.currentCount() != 0) {
        trInv.rollbackRetaining();
        return StockCountCloseResult::Failed;
    }
    trInv.commitRetaining();
    return StockCountCloseResult::Closed;
}
