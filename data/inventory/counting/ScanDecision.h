#pragma once
#include <QString>

// What Enter in the stock-count grid does, from the scan buffer and the current column.
namespace counting {

class ScanBuffer;

enum class SheetColumn {
    TradeName,
    FabrName,
    CurBalance,
    RealBalance,
    PriceDistrib,
    PriceRozn,
    Ean13,
    Series,
    GDate,
    Fasovka
};

enum class EnterAction {
    FocusFilterOrCountColumn, // empty buffer: REAL_BALANCE -> filter edit; EAN13 / PRICE_ROZN -> REAL_BALANCE
    WriteBarcodeIntoRow,      // a barcode in the EAN13 column: the row's barcode, then REAL_BALANCE
    SaveTypedCell,            // typed into a value cell: save, then TRADE_NAME (filter edit after REAL_BALANCE)
    LocateBarcode,            // a barcode elsewhere: find its row, count it or ask for found goods
    FoundGoodsForName,        // a text in a lookup column: found goods for the typed name
};

// A barcode is a scan in the name, maker and book-quantity columns and in the barcode
// column however it came; in a value cell only when it came at a scanner's pace, so a
// typed series or number of 8 or 13 digits stays what was typed.
EnterAction decideEnter(const ScanBuffer &buffer, SheetColumn column);

// How a located row is counted by a scan.
enum class ScanCount {
    AddOne,
    Drop,
    AskFoundGoods
};
ScanCount countOfScan(bool rowFound, bool addIfFind, bool qntZapros, bool findPrihod);

}
