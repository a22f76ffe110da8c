#pragma once
#include <QString>

// The statements of the receipt screen (also run by tests and benchmarks).
namespace receiptsql {
extern const char *const kCheckLines;     // SQLCheckLines: select by :CHECK_ID
extern const char *const kCheckLine;      // its row again: :CHECK_ID, :PRIHOD_DOC_TOVAR
extern const char *const kUpdateLine;     // its row update
extern const char *const kDeleteLine;     // its row delete
extern const char *const kNewCheck;       // SQLNewCheck: :USER_ID -> CHECK_ID, PROC_DISCOUNT_CHECK of the row with zero totals
extern const char *const kAddLine;        // SQLAddLine
extern const char *const kAddStockLine;   // SQLAddLine at the stock line's retail price with the receipt row locked;
                                          // the line's row back and the row of :CURRENT_LINE_ID (none when NULL),
                                          // or a row of NULLs when the receipt is not this connection's open one
extern const char *const kCapLine;        // SQLCapLine: the quantity of a line just added
extern const char *const kLineBalances;   // :CHECK_ID -> PRIHOD_DOC_TOVAR, QNT_BALANCE of its lines now
extern const char *const kFindTovar;      // SQLFindTovar: :ID -> PRICE_ROZN
extern const char *const kSetCheckParams; // SQLSetCheckParams: this connection's open receipt only
extern const char *const kCheckData;      // SQLCheckData: :ID
extern const char *const kGetCheckParams; // SQLGetCheckParams: :ID
extern const char *const kListDiscounts;  // SQLListDiscounts
extern const char *const kSetClient;      // SQLSetClient: :CLIENT_ID, :ID (this connection's open receipt)
extern const char *const kFindClient;     // SQLFindClient: :NUM_CARD
extern const char *const kGetClientData;  // SQLGetClientData: :ID
extern const char *const kHotKeyHints;    // SQLHotKeyHints: NAME_ACTION, NAME_KEY of every key set

// SQLUpdateCheckData: the close of one not closed yet, nor marked by another than this
// computer (receipt::OwnMarks::OfComputer, bound by receipt::bindOwnMarks): the close
// finishes a print this computer made.
QString updateCheckData();
}
