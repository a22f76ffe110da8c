#pragma once
#include "data/inventory/counting/FoundGoods.h"

#include <QWidget>

namespace fb {
class Attachment;
class Transaction;
}
namespace ui {
class DialogRunner;
}

// The found-goods procedure of the stock-count screen: identifies a scanned barcode or a
// typed name, asks for the batch and quantity in "Поиск товара" and lands it on the sheet.
class FoundGoodsProcedure
{
public:
    struct Options
    {
        bool addIfFind = false; // ADD_IF_FIND: the dialog closes at once
        bool findPrihod = true; // FIND_PRIHOD: the batch group is shown
    };

    FoundGoodsProcedure(fb::Attachment &db, fb::Transaction &tr, ui::DialogRunner &dialogs, QWidget *parent = nullptr,
                        counting::LoadVariants loadVariants = nullptr);

    // What landed on the sheet; Nothing when cancelled.
    counting::FoundOutcome runForBarcode(const QString &ean13, const Options &options, qint64 *rowId = nullptr);
    counting::FoundOutcome runForText(const QString &text, const Options &options, qint64 *rowId = nullptr);

private:
    counting::FoundOutcome show(class TfrmFoundTovarToInv &dialog, const Options &options, qint64 *rowId);

    fb::Attachment &db_;
    fb::Transaction &tr_;
    ui::DialogRunner &dialogs_;
    QWidget *parent_;
    counting::LoadVariants loadVariants_;
};
