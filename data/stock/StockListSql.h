#pragma once
#include "data/stock/StockSearch.h"
#include <QString>

namespace fb {
class Statement;
}

// Statements of the stock list over the connection's snapshot TBL_ASSORTIMENT.
namespace stocklistsql {

// The list with the conditions of a search; its parameters come from bind().
QString select(const StockSearch &search);
// The same columns for the one row ID = :ID.
QString selectRow();
// Binds the parameters of select(search).
void bind(fb::Statement &statement, const StockSearch &search);
// Gives the statement the list of a search and executes it.
void open(fb::Statement &statement, const StockSearch &search);

// Copies every stock line changed after the snapshot's newest change stamp into
// the snapshot and returns their ids (no named parameters).
QString updateChangedRows();
// The two stock values of the whole snapshot: SUM_DISTR and SUM_ROZN.
QString sumOstatka();
// Puts :PRIHOD_TOVAR_ID into the print queue, once.
QString addToPrint();
// Sets a stock line's pack size: :FASOVKA, :ID.
QString changeFasovka();
// The recount with its progress rows.
QString recalcBalance();

} // namespace stocklistsql
