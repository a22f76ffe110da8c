#pragma once
#include "data/inventory/InventoryOptions.h"

#include <functional>

namespace fb {
class Attachment;
class Transaction;
}

// What a start needs of the rest of the program. Empty hooks are skipped.
struct StockCountStartSteps
{
    // One try of the spreadsheet load onto the sheet (in the sheet's transaction); true on
    // success. An error it throws (a file that is no stock list) ends the tries at once.
    std::function<bool()> loadSpreadsheet;
    // Before try `attempt` (1-based) and while waiting between tries.
    std::function<void(int attempt)> showAttempt;
    std::function<void()> showWaiting;
    std::function<void()> waitBetweenTries;
    // After the try that loaded.
    std::function<void()> spreadsheetLoaded;
    std::function<void()> loadCatalogue;
    // The backup "BeforeInv" + count number.
    std::function<void(int countId)> backup;
};

enum class StockCountStartResult {
    Started,
    SpreadsheetGaveUp, // the spreadsheet did not load in kSpreadsheetTries tries
    CountChanged,      // the running count is not the one the screen knows
    SheetNotEmpty,     // the working sheet still holds rows
};

inline constexpr int kSpreadsheetTries = 20;

// Starts a stock count on the sheet's transaction `trInv`: the spreadsheet tries,
// the catalogue refresh, the new number, its backup, the fill from stock, the header
// with the options, then the running count's number, committed retaining. Refused
// unless no count runs (as the screen believed: `shownCount` is 0) and the working
// sheet is empty. Every failure rolls the sheet back and leaves no count running;
// errors of the steps are thrown again after that.
StockCountStartResult startStockCount(fb::Attachment &db, fb::Transaction &trInv, int shownCount, const InventoryOptions &options, bool updateCatalogue,
                                      const StockCountStartSteps &steps, int *startedId = nullptr);
