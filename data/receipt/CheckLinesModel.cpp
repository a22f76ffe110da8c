/*
 * Extends the dataset model with one extra column after the dataset's own fields, whose text
 * receipt::portionText makes from the row's QNT_SALE and FASOVKA. Flags mark only QNT_SALE and
 * DISCOUNT_PROC as editable. setData never writes the dataset: it hands an accepted edit to the
 * onEdit callback, so without a handler no cell can change.
 */
#include "data/receipt/CheckLinesModel.h"
#include "data/receipt/QuantityRule.h"
#include "platform/db/Dataset.h"
#include "platform/grid/FieldInfo.h"

CheckLinesModel::CheckLinesModel(fb::Dataset *dataset, QObject *parent) : fb::DatasetModel(dataset, parent) {}

// The portion column's index equals the field count: with 5 fields, columns 0 to 4 are the
// dataset's and column 5 is the portion.
bool CheckLinesModel::isPortionColumn(int column) const { return column == dataset()->fieldCount(); }

// Child indexes have no columns; the top level has one column more than the dataset has fields.
int CheckLinesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : dataset()->fieldCount() + 1; }

QVariant CheckLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isPortionColumn(index.column()))
        return fb::DatasetModel::data(index, role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const auto *lines = dataset();
    // A null FASOVKA converts to 0 by QVariant::toInt before it reaches portionText.
    return receipt::portionText(qtyOf(lines->value(index.row(), QStringLiteral("QNT_SALE"))), lines->value(index.row(), QStringLiteral("FASOVKA")).toInt());
}

QVariant CheckLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && isPortionColumn(section)) {
        // The column's name answers both as display text and as the grid's field name, so the grid
        // can find the column by kTextFasovka; its type is reported as a string.
        if (role == Qt::DisplayRole || role == grid::FieldNameRole)
            return kTextFasovka;
        if (role == grid::FieldTypeRole)
            return int(QMetaType::QString);
        return {};
    }
    return fb::DatasetModel::headerData(section, orientation, role);
}

Qt::ItemFlags CheckLinesModel::flags(const QModelIndex &index) const
{
    // Flags start from the plain table model's, selectable and enabled, so every field but the two
    // named below stays read-only.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || isPortionColumn(index.column()))
        return flags;
    const QString name = field(index.column());
    if (name == QLatin1String("QNT_SALE") || name == QLatin1String("DISCOUNT_PROC"))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool CheckLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Other roles, read-only columns (the portion column included) and a missing handler all
    // refuse the edit; otherwise the handler's answer becomes setData's result.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !onEdit)
        return false;
    return onEdit(index.row(), field(index.column()), value);
}
