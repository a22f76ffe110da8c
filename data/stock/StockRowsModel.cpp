/*
 * Keeps a stock list in memory as field names and rows of variants, and serves it to Qt views as a
 * flat table. load() fills it from an executed statement and resets the whole model; replaceRow()
 * swaps one row and signals only that row. Lookups by name go through the field list, so a field
 * missing from the query gives an empty value or -1. Text colour comes from the expiry test set by
 * the owner.
 */
#include "data/stock/StockRowsModel.h"
#include "platform/db/Statement.h"

#include <QColor>

StockRowsModel::StockRowsModel(QObject *parent) : QAbstractTableModel(parent) {}

// Reads the statement's current row, one variant per field in field order, so the columns line up
// with the names load() stored.
StockRowsModel::Row StockRowsModel::readRow(fb::Statement &statement)
{
    Row row(statement.fieldCount());
    for (int i = 0; i < row.size(); ++i)
        row[i] = statement.value(i);
    return row;
}

void StockRowsModel::load(fb::Statement &statement)
{
    QStringList fields;
    for (int i = 0; i < statement.fieldCount(); ++i)
        fields << statement.fieldName(i);
    QVector<Row> rows;
    while (statement.next())
        rows.append(readRow(statement));
    setRows(fields, std::move(rows));
}

void StockRowsModel::replaceRow(int row, fb::Statement &statement)
{
    // An out-of-range row is ignored. The field names are not read again, so the statement's
    // columns must come in the same order as those of the loaded list.
    if (row < 0 || row >= rows_.size())
        return;
    rows_[row] = readRow(statement);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void StockRowsModel::setRows(const QStringList &fields, QVector<Row> rows)
{
    // The reset makes attached views drop every old index before the fields and rows change.
    beginResetModel();
    fields_ = fields;
    rows_ = std::move(rows);
    endResetModel();
}

void StockRowsModel::clear() { setRows(fields_, {}); }

QVariant StockRowsModel::value(int row, const QString &field) const
{
    const int column = fields_.indexOf(field);
    if (row < 0 || row >= rows_.size() || column < 0)
        return {};
    return rows_[row][column];
}

int StockRowsModel::rowOfId(int id) const
{
    const int column = fields_.indexOf(QStringLiteral("ID"));
    if (column < 0)
        return -1;
    // A linear scan that returns the first match. Null IDs are skipped, so they never match id 0
    // through toInt().
    for (int r = 0; r < rows_.size(); ++r)
        if (!rows_[r][column].isNull() && rows_[r][column].toInt() == id)
            return r;
    return -1;
}

bool StockRowsModel::isExpiryNear(int row) const { return expiryTest_ && expiryTest_(value(row, QStringLiteral("GDATE"))); }

int StockRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int StockRowsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(fields_.size()); }

QVariant StockRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= fields_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return rows_[index.row()][index.column()];
    // Every cell of a row near expiry gets red text, so the whole row shows red.
    case Qt::ForegroundRole: return isExpiryNear(index.row()) ? QVariant(QColor(Qt::red)) : QVariant();
    default: return {};
    }
}

QVariant StockRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < fields_.size())
        return fields_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
