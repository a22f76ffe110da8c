#pragma once
#include "data/stock/StockSearch.h"
#include <QString>

namespace fb {
class Statement;
}

// Statements of the stock list over the shared snapshot TBL_ASSORTIMENT.
namespace stocklistsql {

// The list with the conditions of a search; its parameters come from bind().
QString select(const StockSearch &search);
// The same columns for the one row ID = :ID, read from the stock line itself.
QString selectRow();
// Binds the parameters of select(search).
void bind(fb::Statement &statement, const StockSearch &search);
// Gives the statement the list of a search and executes it.
void open(fb::Statement &statement, const StockSearch &search);

// The ids of the stock lines changed since this connection last looked (the login or
// the rebuild marks where it starts); no named parameters.
QString changedRows();
// The two stock values of the whole snapshot: SUM_DISTR and SUM_ROZN.
QString sumOstatka();
// Puts :PRIHOD_TOVAR_ID into the print queue, once.
QString addToPrint();
// Sets a stock line's pack size: :FASOVKA, :ID.
QString changeFasovka();
// The recount with its progress rows.
QString recalcBalance();

} // namespace stocklistsql
