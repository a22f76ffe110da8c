/*
 * Chooses what Enter does in the stock-count grid, and how a scanned row is counted, from the
 * buffer's text, its pace and the current column.
 */
#include "data/inventory/counting/ScanDecision.h"
#include "data/inventory/counting/ScanBuffer.h"
#include "data/text/TextUtils.h"

namespace counting {

namespace {

// Cells the typed characters go into.
bool isValueCell(SheetColumn column)
{
    switch (column) {
    case SheetColumn::RealBalance:
    case SheetColumn::PriceDistrib:
    case SheetColumn::PriceRozn:
    case SheetColumn::Series:
    case SheetColumn::GDate:
    case SheetColumn::Ean13:
    case SheetColumn::Fasovka: return true;
    default: return false;
    }
}

}

EnterAction decideEnter(const ScanBuffer &buffer, SheetColumn column)
{
    if (buffer.isEmpty())
        return EnterAction::FocusFilterOrCountColumn;
    const bool barcode = IsBarcode(buffer.text());
    if (barcode && column == SheetColumn::Ean13)
        return EnterAction::WriteBarcodeIntoRow;
    // For example, 4607001234567 typed slowly into Series is saved as typed, while the same digits
    // in TradeName locate the barcode's row.
    if (barcode && (!isValueCell(column) || buffer.cameAtScannerSpeed()))
        return EnterAction::LocateBarcode;
    return isValueCell(column) ? EnterAction::SaveTypedCell : EnterAction::FoundGoodsForName;
}

ScanCount countOfScan(bool rowFound, bool addIfFind, bool qntZapros, bool findPrihod)
{
    // A row is counted up only when it is found with addIfFind on and neither qntZapros nor
    // findPrihod set; addIfFind alone drops the scan.
    if (rowFound && addIfFind && !qntZapros && !findPrihod)
        return ScanCount::AddOne;
    if (addIfFind)
        return ScanCount::Drop;
    return ScanCount::AskFoundGoods;
}

}
