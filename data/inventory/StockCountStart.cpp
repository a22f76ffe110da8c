/*
 * Starts a stock count in a fixed order on the sheet's transaction, calling the caller's hooks for
 * the spreadsheet tries, catalogue refresh and backup. It checks before and again just before
 * writing that no count runs, since another workstation may start in between. Header rows and
 * sheet rows are committed together retaining; the running-count number lives in a sequence
 * outside the transaction, so after an error that follows its write it is put back to 0
 * explicitly.
 */
#include "data/inventory/StockCountStart.h"
#include "data/inventory/InventoryHeader.h"

#include "platform/db/Transaction.h"

namespace {

template <typename... Args>
void call(const std::function<void(Args...)> &hook, Args... args)
{
    // Empty std::function hooks are skipped instead of throwing bad_function_call.
    if (hook)
        hook(args...);
}

// The spreadsheet tries; false when every one failed.
bool loadSpreadsheet(const StockCountStartSteps &steps)
{
    if (!steps.loadSpreadsheet)
        return false;
    // With kSpreadsheetTries 20, tries 1 to 19 are each followed by a wait and the 20th failure
    // returns false without waiting. An exception from a try leaves the loop at once.
    for (int attempt = 1;; ++attempt) {
        call(steps.showAttempt, attempt);
        if (steps.loadSpreadsheet()) {
            call(steps.spreadsheetLoaded);
            return true;
        }
        if (attempt == kSpreadsheetTries)
            return false;
        call(steps.showWaiting);
        call(steps.waitBetweenTries);
    }
}

}

StockCountStartResult startStockCount(fb::Attachment &db, fb::Transaction &trInv, int shownCount, const InventoryOptions &options, bool updateCatalogue,
                                      const StockCountStartSteps &steps, int *startedId)
{
    trInv.ensureStarted();
    InventoryHeader header(db, trInv);
    if (shownCount != 0 || header.currentCount() != 0)
        return StockCountStartResult::CountChanged;
    if (header.sheetRowCount() > 0)
        return StockCountStartResult::SheetNotEmpty;
    bool numberSet = false;
    try {
        if (options.source == SheetSource::FromFile && !loadSpreadsheet(steps)) {
            trInv.rollbackRetaining();
            return StockCountStartResult::SpreadsheetGaveUp;
        }
        if (updateCatalogue)
            call(steps.loadCatalogue);
        // Drawn before the second check, so a start refused there has still consumed a number.
        const int countId = header.nextCountId();
        call(steps.backup, countId);
        if (options.source == SheetSource::FromBase)
            header.fillFromBase();
        // Another workstation may have started meanwhile.
        if (header.currentCount() != 0) {
            trInv.rollbackRetaining();
            return StockCountStartResult::CountChanged;
        }
        header.addInv(countId);
        header.fillInvParams(countId, options);
        header.setCurrentCount(countId);
        // Set only after setCurrentCount succeeded, so the handler resets the sequence only when
        // this call wrote it.
        numberSet = true;
        trInv.commitRetaining();
        if (startedId)
            *startedId = countId;
        return StockCountStartResult::Started;
    } catch (...) {
        try {
            trInv.rollbackRetaining();
            // The sequence is outside the transaction.
            if (numberSet)
                header.setCurrentCount(0);
        } catch (...) {}
        throw;
    }
}
