#pragma once
#include <QString>
#include <QStringList>

// Statements of the stock count: its sheet, its header and its sequences.
namespace inventorysql {

// The two tables a sheet is read from; nothing else ever goes into the select.
enum class SheetTable {
    Working,
    Archive
};
QString tableName(SheetTable table);

// The sheet view: @SHEET_TABLE@ is one of the two tables, @ByTradeNames@ the
// name conditions of the filter (empty by default); @AND@ takes the filter's
// named conditions. Parameter INV_ID.
QString sheetSelect();
QString sheetRefresh(); // one row by :ID (working sheet)
QString sheetInsert();
QStringList sheetColumns(); // what a sheet row writes back: every column but ID
QString sheetDelete();

// "Текущая инвентаризация" as id 0, then every header by id.
QString countList();

QString addHeader();  // creates a missing header of :ID with its defaults
QString getHeader();  // the header of :ID
QString fillHeader(); // writes the source and options of :ID
QString nextCountId();
QString currentCount();
QString setCurrentCount(); // CUR_INVENTARIZATION := :SET_INV_ID
QString resumeCount();     // CUR_INVENTARIZATION := :INV_ID while it is 0; answers RUNNING
QString unclosedCount();   // the newest header while it has no archive rows (none: no row)
QString fillFromBase();    // one sheet row per stock line with free + reserved > 0
QString sheetRowCount();
QString sheetTotals(); // over the working sheet's counted rows
QString addToSheet();  // a row of a spreadsheet
QString endCount();    // END_INVENTARIZATION(:OSNOV_SPISANIE, :USER_ID)

}
