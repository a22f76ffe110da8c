#include "data/inventory/counting/ScanDecision.h"
#include "data/text/TextUtils.h"

namespace counting {

EnterAction decideEnter(const QString &scanBuffer, SheetColumn column)
{
    if (scanBuffer.isEmpty())
        return EnterAction::FocusFilterOrCountColumn;
    const bool barcode = IsBarcode(scanBuffer);
    if (barcode && column == SheetColumn::Ean13)
        return EnterAction::WriteBarcodeIntoRow;
    if (barcode)
        return EnterAction::LocateBarcode;
    switch (column) {
    case SheetColumn::RealBalance:
    case SheetColumn::PriceDistrib:
    case SheetColumn::PriceRozn:
    case SheetColumn::Series:
    case SheetColumn::GDate:
    case SheetColumn::Ean13:
    case SheetColumn::Fasovka:
        return EnterAction::SaveTypedCell;
    default:
        return EnterAction::FoundGoodsForName;
    }
}

ScanCount countOfScan(bool rowFound, bool addIfFind, bool qntZapros, bool findPrihod)
{
    if (rowFound && addIfFind && !qntZapros && !findPrihod)
        return ScanCount::AddOne;
    if (addIfFind)
        return ScanCount::Drop;
    return ScanCount::AskFoundGoods;
}

}
