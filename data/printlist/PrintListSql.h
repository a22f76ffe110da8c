#pragma once
#include <QString>

// Statements of the print queue TBL_NAMES_TO_PRINT.
namespace printlistsql {

// Every queue row with its stock line, document, trade name and maker, the
// internal barcode, and one copy to print (QNT = 1).
QString list();
// Empties the queue.
QString clear();

} // namespace printlistsql
