#include "data/inventory/StockCountClose.h"
#include "data/inventory/InventoryHeader.h"
#include "data/inventory/InventorySql.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QtGlobal>
#include <unistd.h>

namespace {

// With KVIRON_ABORT_AT_STOCK_COUNT_CLOSE=1 the process ends once the procedure has
// run and before the commit, as a crash would (tests of the next start).
void passProcedureRun()
{
    static const bool abort = qEnvironmentVariableIntValue("KVIRON_ABORT_AT_STOCK_COUNT_CLOSE") == 1;
    if (abort)
        ::_exit(86);
}

}

StockCountCloseResult closeStockCount(fb::Attachment &db, fb::Transaction &trInv, int shownCount, int writeOffBasis, int userId,
                                      const std::function<void()> &backup)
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
        passProcedureRun();
    } catch (...) {
        trInv.rollbackRetaining();
        throw;
    }
    if (header.currentCount() != 0) {
        trInv.rollbackRetaining();
        return StockCountCloseResult::Failed;
    }
    // The procedure found the count ended elsewhere and left the sheet to that close.
    if (header.sheetRowCount() != 0) {
        trInv.rollbackRetaining();
        return StockCountCloseResult::CountChanged;
    }
    trInv.commitRetaining();
    return StockCountCloseResult::Closed;
}
