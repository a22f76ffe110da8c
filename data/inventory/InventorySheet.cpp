/*
 * Wraps one dataset over either the working stock-count sheet or a closed count's archive, with
 * SheetModel as its table model. A single editable flag on the model gates both view edits and the
 * row writes made through InventorySheet. show() picks the table and count and reopens the
 * dataset, and applyEditable recomputes the flag whenever the shown count or writability changes.
 * Dataset row signals are forwarded as changed, and totals come from a separate query.
 */
#include "data/inventory/InventorySheet.h"
#include "data/inventory/InventorySql.h"
#include "data/inventory/counting/SheetRows.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

using inventorysql::SheetTable;

// Two decimals, so 1234.5 gives 1234.50.
QString SheetTotals::sumText() const { return QString::asprintf("%.2f", sum); }

QString SheetTotals::hintText() const
{
    return QString::asprintf("Упаковок - %.3f", packs) + QStringLiteral("\r\n") + QString::asprintf("Позиций  - %d", positions);
}

Qt::ItemFlags SheetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = fb::DatasetModel::flags(index);
    // Removes only the editable bit and keeps whatever else the base model allows.
    if (!editable_)
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool SheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!editable_)
        return false;
    return fb::DatasetModel::setData(index, value, role);
}

InventorySheet::InventorySheet(fb::Attachment &db, fb::Transaction &tr, QObject *parent)
    : QObject(parent), db_(db), tr_(tr), dataset_(db, tr), model_(&dataset_)
{
    dataset_.setSelectSql(inventorysql::sheetSelect());
    // ByTradeNames starts empty, and the working table is the default until show() sets the table.
    dataset_.select().setMacro(QStringLiteral("ByTradeNames"), QString());
    dataset_.select().setMacro(QStringLiteral("SHEET_TABLE"), inventorysql::tableName(SheetTable::Working));
    dataset_.setInsertSql(inventorysql::sheetInsert());
    // Each write sets only the cells it changes: counts and sales of other workstations stay.
    dataset_.setUpdateColumns(inventorysql::tableName(SheetTable::Working), inventorysql::sheetColumns(), QStringLiteral("ID = :OLD_ID"));
    dataset_.setDeleteSql(inventorysql::sheetDelete());
    dataset_.setRefreshSql(inventorysql::sheetRefresh());
    dataset_.setAutoCommit(true);
    // These four columns are never editable through the model, even on the working sheet.
    for (const char *joined : {"TRADE_NAME", "FABR_NAME", "ID", "DT_SAVED"})
        model_.setReadOnly(QString::fromLatin1(joined));
    connect(&dataset_, &fb::Dataset::rowChanged, this, &InventorySheet::changed);
    connect(&dataset_, &fb::Dataset::rowInserted, this, &InventorySheet::changed);
    connect(&dataset_, &fb::Dataset::rowRemoved, this, &InventorySheet::changed);
}

void InventorySheet::show(int countId)
{
    // Closed first so the new macro and INV_ID take effect on reopening. shown_ is set before
    // applyEditable, which reads it.
    dataset_.close();
    shown_ = countId;
    dataset_.select().setMacro(QStringLiteral("SHEET_TABLE"), inventorysql::tableName(countId == 0 ? SheetTable::Working : SheetTable::Archive));
    dataset_.setParam(QStringLiteral("INV_ID"), countId);
    applyEditable();
    tr_.ensureStarted();
    dataset_.open();
    emit changed();
}

void InventorySheet::close() { dataset_.close(); }

void InventorySheet::setWritable(bool writable)
{
    writable_ = writable;
    applyEditable();
}

// For example, a writable sheet showing count 5 is read-only, and show(0) makes it editable again
// without another setWritable.
void InventorySheet::applyEditable() { model_.setEditable(writable_ && shown_ == 0); }

int InventorySheet::rowOfId(qint64 id) const { return dataset_.find(QStringLiteral("ID"), id); }

bool InventorySheet::updateRow(int row, const QVariantMap &changes)
{
    if (isReadOnly())
        return false;
    dataset_.updateRow(row, changes);
    return true;
}

bool InventorySheet::appendRow(const QVariantMap &values, int *newRow)
{
    if (isReadOnly())
        return false;
    const int row = dataset_.appendRow(values);
    if (newRow)
        *newRow = row;
    return true;
}

bool InventorySheet::deleteRow(int row)
{
    if (isReadOnly())
        return false;
    dataset_.deleteRow(row);
    return true;
}

void InventorySheet::refreshRow(int row)
{
    // Only the archive is skipped; a read-only working sheet is still re-read.
    if (isArchive())
        return;
    dataset_.refreshRow(row);
}

bool InventorySheet::addCounted(int row, double delta)
{
    if (isReadOnly())
        return false;
    counting::SheetRows(db_, tr_).addToRealBalance(value(row, QStringLiteral("ID")).toLongLong(), delta);
    refreshRow(row);
    return true;
}

SheetTotals InventorySheet::totals()
{
    // Independent of the shown count and of the open dataset; all totals stay zero when the query
    // returns no row.
    tr_.ensureStarted();
    fb::Statement sum(db_, tr_, inventorysql::sheetTotals());
    sum.execute();
    SheetTotals t;
    if (sum.next()) {
        t.sum = sum.value(0).toDouble();
        t.packs = sum.value(1).toDouble();
        t.positions = sum.value(2).toInt();
    }
    sum.close();
    return t;
}
