/*
 * Builds the goods picker's model from a stock search model, copying its positive-balance rows
 * into a fixed field list with the editable SELECTEDQNT column set to 0. Edits to that column are
 * checked against the row's balance, kept or reset to 0, and an accepted one emits chosen with the
 * line's ID. The current row is drawn bold, with a repaint of both the old and new rows on each
 * change.
 */
#include "data/stock/GoodsPickerRows.h"
#include "data/text/TextUtils.h"

#include <QFont>
#include <algorithm>

GoodsPickerRows::GoodsPickerRows(QObject *parent) : StockRowsModel(parent)
{
    setRows(pickerFields(), {});
    // The column is found once; pickerFields never changes, so the index holds for every later
    // setRows.
    selectedColumn_ = fieldIndex(QStringLiteral("SELECTEDQNT"));
}

const QStringList &GoodsPickerRows::pickerFields()
{
    static const QStringList fields{"ID",    "TRADE_NAME_ID", "TRADE_NAME", "FABR_NAME_ID", "FABR_NAME", "PRICE_DISTR", "PRICE_ROZN",       "QNT_BALANCE",
                                    "EAN13", "SERIES",        "GDATE",      "MNN_NAME",     "IS_GNVLS",  "SELECTEDQNT", "DISTRIB_DATA_DOC", "DISTRIB_NAME"};
    return fields;
}

void GoodsPickerRows::fillFrom(const StockRowsModel &source)
{
    QVector<int> from;
    for (const QString &field : pickerFields())
        from.append(source.fieldIndex(field));
    const int balance = source.fieldIndex(QStringLiteral("QNT_BALANCE"));
    QVector<Row> rows;
    for (const Row &src : source.rows()) {
        // A source without QNT_BALANCE yields no rows at all.
        if (balance < 0 || src[balance].toDouble() <= 0)
            continue;
        Row row(from.size());
        for (int i = 0; i < from.size(); ++i)
            if (from[i] >= 0)
                row[i] = src[from[i]];
        row[selectedColumn_] = 0.0;
        rows.append(row);
    }
    // Reset before the new rows arrive so no stale row is drawn bold.
    currentRow_ = -1;
    setRows(pickerFields(), std::move(rows));
}

double GoodsPickerRows::enterQuantity(int row) const { return std::min(1.0, value(row, QStringLiteral("QNT_BALANCE")).toDouble()); }

double GoodsPickerRows::selectedQuantity(int row) const { return value(row, QStringLiteral("SELECTEDQNT")).toDouble(); }

void GoodsPickerRows::setCurrentRow(int row)
{
    const int old = currentRow_;
    currentRow_ = row;
    // Both rows repaint their font, the old one losing bold; -1 and out-of-range rows are skipped.
    for (int r : {old, row})
        if (r >= 0 && r < rowCount())
            emit dataChanged(index(r, 0), index(r, columnCount() - 1), {Qt::FontRole});
}

Qt::ItemFlags GoodsPickerRows::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = StockRowsModel::flags(index);
    if (index.isValid() && index.column() == selectedColumn_)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GoodsPickerRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole && index.column() == selectedColumn_) {
        const double q = rows_[index.row()][selectedColumn_].toDouble();
        // A zero quantity shows as an empty cell rather than "0".
        return q > 0 ? QVariant(q) : QVariant();
    }
    if (role == Qt::FontRole && index.row() == currentRow_) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return StockRowsModel::data(index, role);
}

bool GoodsPickerRows::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != selectedColumn_ || role != Qt::EditRole)
        return false;
    const int row = index.row();
    // Typed text is parsed with either decimal separator, so "2,5" and "2.5" both give 2.5.
    const double q = value.typeId() == QMetaType::QString ? StrToFloatAnySep(value.toString()) : value.toDouble();
    const double balance = this->value(row, QStringLiteral("QNT_BALANCE")).toDouble();
    // Example: balance 5; 2.5 is kept and emits chosen(ID, 2.5), while 7 or -1 stores 0 and emits
    // nothing. Either way the edit is reported as handled.
    const bool accepted = q > 0 && q <= balance;
    rows_[row][selectedColumn_] = accepted ? q : 0.0;
    emit dataChanged(index, index);
    if (accepted)
        emit chosen(this->value(row, QStringLiteral("ID")).toInt(), q);
    return true;
}
