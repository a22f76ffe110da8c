/*
 * Runs the found-goods dialog for a scanned barcode or a typed text and writes the accepted entry
 * onto the stock-count sheet. For a barcode, resolveBarcode identifies the goods first, and
 * TfrmVariantsByEAN lets the user choose when it offers several variants. A typed text goes
 * straight to the dialog. Both paths meet in show(), which installs the name picker, loads the
 * sheet rows and hands an accepted entry to applyFoundEntry. The attachment, transaction and
 * dialog runner are held as references, so they must outlive the procedure.
 */
#include "workplace/inventory/counting/FoundGoodsProcedure.h"
#include "platform/db/Statement.h"
#include <QLineEdit>
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"
#include "workplace/inventory/counting/UFormFoundToVarToInv.h"
#include "workplace/inventory/counting/UFormSelectNames.h"
#include "workplace/inventory/counting/UFormVariantByEAN13.h"

namespace {

// Rows the sheet-row list copies: all of them while the sheet has fewer than 500.
constexpr int kSheetRowsCap = 500;

// Reads the sheet rows whose INV_ID is null or 0, ordered by trade name then manufacturer, with
// the columns mapped onto SheetRow in select order. With 500 or more such rows the list is empty
// and the dialog shows no sheet rows; with 499, every row is read.
QList<TfrmFoundTovarToInv::SheetRow> sheetRows(fb::Attachment &db, fb::Transaction &tr)
{
    fb::Statement count(db, tr, QStringLiteral("select count(*) from TBL_INVENTARIZATION where coalesce(INV_ID, 0) = 0"));
    if (count.executeScalar().toInt() >= kSheetRowsCap)
        return {};
    fb::Statement select(db, tr,
                         QStringLiteral("select I.ID, I.PRIHOD_DOC_TOVAR, I.EAN13, T.TRADE_NAME, F.FABR_NAME,"
                                        " I.SERIES_TOVAR, I.CUR_BALANCE, I.REAL_BALANCE from TBL_INVENTARIZATION I"
                                        " left join TBL_TRADE_NAME T on T.SERVER_ID = I.TRADE_NAME_ID"
                                        " left join TBL_FABR_NAME F on F.SERVER_ID = I.FABR_NAME_ID"
                                        " where coalesce(I.INV_ID, 0) = 0 order by T.TRADE_NAME, F.FABR_NAME"));
    select.execute();
    QList<TfrmFoundTovarToInv::SheetRow> rows;
    while (select.next())
        rows.append({select.value(0).toLongLong(), select.value(1).toInt(), select.value(2).toString(), select.value(3).toString(), select.value(4).toString(),
                     select.value(5).toString(), select.value(6).toDouble(), select.value(7).toDouble()});
    select.close();
    return rows;
}

}

// An empty loadVariants falls back to webservice::LoadVariantsByBarcode, so a caller can pass
// another lookup.
FoundGoodsProcedure::FoundGoodsProcedure(fb::Attachment &db, fb::Transaction &tr, ui::DialogRunner &dialogs, QWidget *parent,
                                         counting::LoadVariants loadVariants)
    : db_(db), tr_(tr), dialogs_(dialogs), parent_(parent),
      loadVariants_(loadVariants ? std::move(loadVariants) : counting::LoadVariants(webservice::LoadVariantsByBarcode))
{}

counting::FoundOutcome FoundGoodsProcedure::runForBarcode(const QString &ean13, const Options &options, qint64 *rowId)
{
    // When the barcode has several variants, the user picks one in TfrmVariantsByEAN; cancelling
    // gives no variant, and accepting gives the dialog's current one.
    const counting::FoundName name = counting::resolveBarcode(db_, tr_, ean13, loadVariants_,
                                                              [this](const QList<webservice::EanVariant> &variants) -> std::optional<webservice::EanVariant> {
                                                                  TfrmVariantsByEAN dialog(parent_);
                                                                  dialog.setVariants(variants);
                                                                  if (dialogs_.run(dialog) != QDialog::Accepted)
                                                                      return std::nullopt;
                                                                  return dialog.current();
                                                              });
    // The dialog is built without a name picker; show() installs one before running it.
    TfrmFoundTovarToInv dialog(db_, tr_, nullptr, parent_);
    dialog.prepareForBarcode(ean13, name);
    return show(dialog, options, rowId);
}

counting::FoundOutcome FoundGoodsProcedure::runForText(const QString &text, const Options &options, qint64 *rowId)
{
    TfrmFoundTovarToInv dialog(db_, tr_, nullptr, parent_);
    dialog.prepareForText(text);
    return show(dialog, options, rowId);
}

counting::FoundOutcome FoundGoodsProcedure::show(TfrmFoundTovarToInv &dialog, const Options &options, qint64 *rowId)
{
    // With ADD_IF_FIND set, the procedure ends here with Nothing, before any dialog is shown or
    // anything is written.
    if (options.addIfFind)
        return counting::FoundOutcome::Nothing;
    // The picker opens TfrmFind on the edit's text, limited to trade names or to manufacturers; a
    // cancelled search returns nullopt, which leaves the field unchanged.
    dialog.setPickName([this, &dialog](bool tradeNames, const QString &text) -> std::optional<webservice::ServerName> {
        TfrmFind find(db_, tr_, &dialog);
        find.PickTradeNames = tradeNames;
        find.PickManufacturers = !tradeNames;
        find.edtFind->setText(text);
        if (dialogs_.run(find) != QDialog::Accepted)
            return std::nullopt;
        return webservice::ServerName{find.PickedServerId, find.PickedName};
    });
    // load() reads this flag for the batch group's visibility and its first batch, so it has to be
    // set first.
    dialog.setFindPrihod(options.findPrihod);
    dialog.load(sheetRows(db_, tr_));
    if (dialogs_.run(dialog) != QDialog::Accepted)
        return counting::FoundOutcome::Nothing;
    // Only an accepted dialog reaches the sheet, and a NoName outcome is still returned after the
    // warning.
    const counting::FoundOutcome outcome = counting::applyFoundEntry(db_, tr_, dialog.entry(), rowId);
    if (outcome == counting::FoundOutcome::NoName)
        ui::showMessage(QStringLiteral("Ошибка"), QStringLiteral("Не указано наименование товара, строка не добавлена"), ui::Icon::Warning);
    return outcome;
}
