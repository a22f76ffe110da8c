/*
 * Presents a source table model through configured grid columns. Each grid column is bound by
 * field name to a source column, and rows appear either in source order or through a sort
 * permutation. rebindFields caches each column's source column, type, font and colour, and must
 * run whenever the columns, the source or its headers change. connectSource forwards the source's
 * signals, turning moves, layout and column changes into full resets and dropping any sort before
 * row inserts and removals. perm_ and inverse_ map grid rows to source rows and back, and column
 * sums are cached lazily and invalidated on every data or row change.
 */
#include "platform/grid/GridModel.h"

#include <QCollator>
#include <QDateTime>
#include <QGuiApplication>
#include <algorithm>
#include <numeric>

#include "platform/grid/DisplayFormat.h"
#include "platform/grid/FieldInfo.h"

namespace grid {

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setSourceModel(QAbstractItemModel *source)
{
    // Old connections are dropped inside the reset so signals from the previous source no longer
    // reach this model; the sort is cleared because its permutation indexes the old source's rows.
    beginResetModel();
    for (const auto &c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    source_ = source;
    perm_.clear();
    inverse_.clear();
    sortedColumn_ = -1;
    // Fields are bound before endResetModel so views asking about the new shape already get the
    // new source columns and types.
    rebindFields();
    connectSource();
    endResetModel();
}

void GridModel::connectSource()
{
    if (!source_)
        return;
    auto *s = source_.data();
    // reset and resetDone split one source change: the permutation is dropped as soon as the
    // source announces it, while fields are rebound only once the source has its new shape.
    auto reset = [this] {
        beginResetModel();
        perm_.clear();
        inverse_.clear();
        sortedColumn_ = -1;
    };
    auto resetDone = [this] {
        rebindFields();
        endResetModel();
    };
    connections_ << connect(s, &QAbstractItemModel::modelAboutToBeReset, this, reset);
    connections_ << connect(s, &QAbstractItemModel::modelReset, this, resetDone);
    connections_ << connect(s, &QAbstractItemModel::dataChanged, this, &GridModel::forwardDataChanged);
    // Row inserts and removals drop a sort: the rows go back to the source order first.
    connections_ << connect(s, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int last) {
        // clearSort must come before beginInsertRows: first and last are source row numbers, which
        // equal grid rows only in the identity order.
        clearSort();
        beginInsertRows({}, first, last);
    });
    connections_ << connect(s, &QAbstractItemModel::rowsInserted, this, [this] {
        // Types a model knows only from its values are known with its first row.
        for (int i = 0; i < fieldType_.size(); ++i) {
            // Only unknown types of bound columns are retried; a type that is already known is
            // kept.
            if (fieldType_[i] == QMetaType::UnknownType && fieldColumn_[i] >= 0)
                fieldType_[i] = fieldInfo(source_, fieldColumn_[i]).typeId;
        }
        // Sums cover every source row, so a new row makes the cached ones stale.
        invalidateSums();
        endInsertRows();
    });
    connections_ << connect(s, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        clearSort();
        beginRemoveRows({}, first, last);
    });
    connections_ << connect(s, &QAbstractItemModel::rowsRemoved, this, [this] {
        invalidateSums();
        endRemoveRows();
    });
    // Moves, layout changes and column changes are handled as full resets, which also drop any
    // sort and rebind fields.
    connections_ << connect(s, &QAbstractItemModel::rowsAboutToBeMoved, this, reset);
    connections_ << connect(s, &QAbstractItemModel::rowsMoved, this, resetDone);
    connections_ << connect(s, &QAbstractItemModel::layoutAboutToBeChanged, this, reset);
    connections_ << connect(s, &QAbstractItemModel::layoutChanged, this, resetDone);
    connections_ << connect(s, &QAbstractItemModel::columnsAboutToBeInserted, this, reset);
    connections_ << connect(s, &QAbstractItemModel::columnsInserted, this, resetDone);
    connections_ << connect(s, &QAbstractItemModel::columnsAboutToBeRemoved, this, reset);
    connections_ << connect(s, &QAbstractItemModel::columnsRemoved, this, resetDone);
    connections_ << connect(s, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int, int) {
        // A horizontal header change can rename fields, so the bindings are rebuilt and every cell
        // is reported changed.
        if (o == Qt::Horizontal) {
            rebindFields();
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        }
    });
}

void GridModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    columns_ = columns;
    rebindFields();
    endResetModel();
}

// Each per-column cache is resized to the column count. A field that is not found gives -1 and an
// unknown type, and a column without its own font follows the grid font.
void GridModel::rebindFields()
{
    const int n = int(columns_.size());
    fieldColumn_.resize(n);
    fieldType_.resize(n);
    fonts_.resize(n);
    colors_.resize(n);
    const QPalette palette = QGuiApplication::palette();
    const FieldColumns fields(source_);
    for (int i = 0; i < n; ++i) {
        const Column &c = columns_[i];
        fieldColumn_[i] = fields.find(c.fieldName);
        fieldType_[i] = fieldColumn_[i] >= 0 ? fieldInfo(source_, fieldColumn_[i]).typeId : int(QMetaType::UnknownType);
        fonts_[i] = c.font.value_or(gridFont_);
        // colorFromWin turns the column's stored Windows colour into a paintable one; an invalid
        // result makes data fall back to the grid's font colour.
        colors_[i] = colorFromWin(c.fontColor, palette);
    }
    invalidateSums();
}

void GridModel::setGridFont(const QFont &font)
{
    gridFont_ = font;
    // Only columns without a font of their own follow the grid font, the same rule rebindFields
    // applies.
    for (int i = 0; i < columns_.size(); ++i) {
        if (!columns_[i].font)
            fonts_[i] = font;
    }
    // The signal needs a valid last row, so nothing is emitted on an empty model.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::FontRole});
}

void GridModel::setFontColor(const QColor &color)
{
    fontColor_ = color;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void GridModel::setRowColors(const QColor &odd, const QColor &even)
{
    oddRowColor_ = odd;
    evenRowColor_ = even;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

// A column out of range gives -1, the same as a missing field.
int GridModel::sourceColumn(int column) const { return column >= 0 && column < fieldColumn_.size() ? fieldColumn_[column] : -1; }

int GridModel::sourceRow(int row) const
{
    // Unsorted, the mapping is the identity and the row is not range-checked; sorted, a row
    // outside the permutation gives -1.
    if (perm_.isEmpty())
        return row;
    return row >= 0 && row < perm_.size() ? perm_[row] : -1;
}

int GridModel::rowOfSourceRow(int srcRow) const
{
    if (perm_.isEmpty())
        return srcRow;
    // value returns -1 for a source row beyond the inverse table.
    return inverse_.value(srcRow, -1);
}

QModelIndex GridModel::sourceIndex(const QModelIndex &index) const
{
    // No source or no bound field gives an invalid index, which the callers here treat as having
    // no source cell.
    if (!source_ || !index.isValid())
        return {};
    const int col = sourceColumn(index.column());
    if (col < 0)
        return {};
    return source_->index(sourceRow(index.row()), col);
}

// Rows come from the source even for columns with no bound field; without a source there are none.
int GridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() || !source_ ? 0 : source_->rowCount(); }

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant GridModel::sourceCellValue(const QModelIndex &src, int role) const { return src.isValid() ? source_->data(src, role) : QVariant(); }

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= columns_.size())
        return {};
    const Column &col = columns_[index.column()];
    const QModelIndex src = sourceIndex(index);
    switch (role) {
    case Qt::DisplayRole:
        // Check-box columns show only the check state, never text.
        if (col.checkBoxes || !src.isValid())
            return {};
        // Without a format the source's own display value is kept, except floating-point values,
        // which go through formatValue with the model's locale; with a format, the raw edit value
        // is formatted instead.
        if (col.displayFormat.isEmpty()) {
            const QVariant shown = source_->data(src, Qt::DisplayRole);
            if (isFloatType(shown.metaType().id()))
                return formatValue(shown, {}, locale_);
            return shown;
        }
        return formatValue(source_->data(src, Qt::EditRole), col.displayFormat, locale_);
    case Qt::EditRole: return src.isValid() ? source_->data(src, Qt::EditRole) : QVariant();
    case Qt::CheckStateRole:
        if (!col.checkBoxes || !src.isValid())
            return {};
        // Any non-zero integer reads as checked, so true, 1 and 5 all show checked.
        return source_->data(src, Qt::EditRole).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::FontRole: {
        // A row's own font (the source's cell parameters) wins over the column's.
        const QVariant own = sourceCellValue(src, Qt::FontRole);
        return own.isValid() ? own : QVariant(fonts_[index.column()]);
    }
    case Qt::ForegroundRole: {
        const QVariant own = sourceCellValue(src, Qt::ForegroundRole);
        if (own.isValid())
            return own;
        // The order is the source cell's own colour, then the column's, then the grid's; with none
        // valid the role stays empty and the view's default applies.
        const QColor c = colors_[index.column()].isValid() ? colors_[index.column()] : fontColor_;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::BackgroundRole: {
        const QVariant own = sourceCellValue(src, Qt::BackgroundRole);
        if (own.isValid())
            return own;
        // Rows count from 1: the first row is odd.
        const QColor c = index.row() % 2 == 0 ? oddRowColor_ : evenRowColor_;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    // Check boxes are always centred. Otherwise an alignment without a horizontal part gets right
    // for numeric fields and left for the rest; while the field type is still unknown the cell
    // value's own type decides. A missing vertical part becomes centred.
    case Qt::TextAlignmentRole: {
        if (col.checkBoxes)
            return int(Qt::AlignCenter);
        Qt::Alignment a = col.alignment;
        if (!(a & Qt::AlignHorizontal_Mask)) {
            int t = fieldType_[index.column()];
            if (t == QMetaType::UnknownType && src.isValid())
                t = source_->data(src, Qt::EditRole).metaType().id();
            a |= isNumericType(t) ? Qt::AlignRight : Qt::AlignLeft;
        }
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return int(a);
    }
    // Tool tips are answered empty here rather than passed on to the source by the default branch.
    case Qt::ToolTipRole: return {};
    case SourceRowRole: return sourceRow(index.row());
    // Any other role is passed on to the source cell.
    default: return src.isValid() ? source_->data(src, role) : QVariant();
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QModelIndex src = sourceIndex(index);
    // A missing field or a read-only column refuses every edit.
    if (!src.isValid() || columns_[index.column()].readOnly)
        return false;
    if (role == Qt::CheckStateRole) {
        // The check state is written as the source's edit value: a bool when the source cell
        // currently holds a boolean, otherwise 1 or 0.
        const bool on = value.toInt() == Qt::Checked;
        const int t = source_->data(src, Qt::EditRole).metaType().id();
        return source_->setData(src, isBooleanType(t) ? QVariant(on) : QVariant(on ? 1 : 0), Qt::EditRole);
    }
    return source_->setData(src, value, role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return {};
    const Column &col = columns_[section];
    switch (role) {
    case Qt::DisplayRole: return col.title;
    case VerticalTitleRole: return col.verticalTitle;
    case FieldNameRole: return col.fieldName;
    default: return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QModelIndex src = sourceIndex(index);
    const Column &col = columns_[index.column()];
    // A cell is editable only when it has a source cell, its column is not read-only and the
    // source allows editing; check-box columns then become checkable instead of editable.
    if (!src.isValid() || col.readOnly || !(source_->flags(src) & Qt::ItemIsEditable))
        return f;
    return f | (col.checkBoxes ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

// Maps a source change to grid rows and always widens it to all grid columns, since grid columns
// may take source columns in any order.
void GridModel::forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    invalidateSums();
    if (rowCount() == 0 || columnCount() == 0)
        return;
    // Unsorted, source rows are grid rows. Sorted, a single row maps through inverse_ to one grid
    // row, but a range of source rows is scattered over the grid, so the whole table is reported.
    if (perm_.isEmpty() || topLeft.row() == bottomRight.row()) {
        const int row = perm_.isEmpty() ? topLeft.row() : rowOfSourceRow(topLeft.row());
        const int last = perm_.isEmpty() ? bottomRight.row() : row;
        if (row >= 0)
            emit dataChanged(index(row, 0), index(last, columnCount() - 1));
    } else {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

// Marks every cached sum stale and notifies listeners; the method is const, so the signal is
// emitted through a const_cast.
void GridModel::invalidateSums() const
{
    sumsValid_ = false;
    emit const_cast<GridModel *>(this)->sumsChanged();
}

QVariant GridModel::columnSum(int column) const
{
    // After invalidation the cache becomes one invalid entry per column, and each entry is
    // computed on its first request.
    if (!sumsValid_) {
        sums_.fill(QVariant(), columns_.size());
        sumsValid_ = true;
    }
    if (column < 0 || column >= columns_.size())
        return {};
    if (sums_[column].isValid())
        return sums_[column];
    const int col = sourceColumn(column);
    // A missing field caches 0 so it is not looked up again.
    if (col < 0)
        return sums_[column] = 0;
    // Sums run over source rows directly, so the sort order has no effect on them.
    const int rows = source_->rowCount();
    const int type = fieldInfo(source_, col).typeId;
    // Integer fields are summed exactly as qlonglong; everything else as double, where a value
    // that does not convert adds 0.
    if (isIntegerType(type)) {
        qlonglong sum = 0;
        for (int r = 0; r < rows; ++r)
            sum += source_->data(source_->index(r, col), Qt::EditRole).toLongLong();
        return sums_[column] = sum;
    }
    double sum = 0;
    for (int r = 0; r < rows; ++r)
        sum += source_->data(source_->index(r, col), Qt::EditRole).toDouble();
    return sums_[column] = sum;
}

void GridModel::clearSort()
{
    // Without a permutation no layout change is signalled; only the sorted column is forgotten.
    if (perm_.isEmpty()) {
        sortedColumn_ = -1;
        return;
    }
    applyPermutation({});
    sortedColumn_ = -1;
}

// An empty perm restores the identity order. Persistent indexes are first turned into source rows
// under the old mapping, then back into grid rows under the new one, so a selected cell stays on
// the same source record; a source row with no grid row gets an invalid index.
void GridModel::applyPermutation(QVector<int> perm)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    QVector<int> sourceRows;
    sourceRows.reserve(persistent.size());
    for (const QModelIndex &i : persistent)
        sourceRows << sourceRow(i.row());
    perm_ = std::move(perm);
    inverse_.resize(perm_.size());
    // For perm_ [1, 2, 0] this gives inverse_ [2, 0, 1].
    for (int r = 0; r < perm_.size(); ++r)
        inverse_[perm_[r]] = r;
    QModelIndexList to;
    to.reserve(persistent.size());
    for (int k = 0; k < persistent.size(); ++k) {
        const int row = rowOfSourceRow(sourceRows[k]);
        to << (row < 0 ? QModelIndex() : index(row, persistent[k].column()));
    }
    changePersistentIndexList(persistent, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Builds a permutation of all source rows. When every non-null value is numeric, boolean, a date
// or a time, rows compare as doubles; otherwise they compare as locale-aware collation keys, taken
// from the text itself when all values are strings and from formatValue output otherwise.
bool GridModel::sortByColumn(int column)
{
    const int col = sourceColumn(column);
    if (col < 0)
        return false;
    const int rows = source_->rowCount();
    QVector<int> perm(rows);
    std::iota(perm.begin(), perm.end(), 0);

    QVector<QVariant> values(rows);
    bool allNumbers = true;
    bool allText = true;
    for (int r = 0; r < rows; ++r) {
        values[r] = source_->data(source_->index(r, col), Qt::EditRole);
        const int t = values[r].metaType().id();
        // Null values do not take part in choosing the comparison, so a number column with empty
        // cells still sorts numerically.
        if (values[r].isNull())
            continue;
        const bool number = isNumericType(t) || isBooleanType(t) || t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
        allNumbers = allNumbers && number;
        allText = allText && t == QMetaType::QString;
    }
    // Empty values come first, as the smallest.
    auto isNull = [&](int r) { return values[r].isNull() || !values[r].isValid(); };
    if (allNumbers) {
        QVector<double> keys(rows);
        for (int r = 0; r < rows; ++r) {
            const QVariant &v = values[r];
            switch (v.metaType().id()) {
            // Dates become milliseconds from their Julian day number, date-times milliseconds
            // since the epoch, and times milliseconds since midnight.
            case QMetaType::QDate: keys[r] = double(v.toDate().toJulianDay()) * 86400000.0; break;
            case QMetaType::QDateTime: keys[r] = double(v.toDateTime().toMSecsSinceEpoch()); break;
            case QMetaType::QTime: keys[r] = double(v.toTime().msecsSinceStartOfDay()); break;
            default: keys[r] = v.toDouble(); break;
            }
        }
        // Nulls compare below everything and equal to each other, and stable_sort keeps equal keys
        // in source order. For values 3, empty, 1 on source rows 0 to 2 the result is perm [1, 2,
        // 0].
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            const bool na = isNull(a), nb = isNull(b);
            if (na || nb)
                return na && !nb;
            return keys[a] < keys[b];
        });
    } else {
        QCollator collator(locale_);
        QVector<QCollatorSortKey> keys;
        keys.reserve(rows);
        for (int r = 0; r < rows; ++r)
            keys << collator.sortKey(allText ? values[r].toString() : formatValue(values[r], {}, locale_));
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            const bool na = isNull(a), nb = isNull(b);
            if (na || nb)
                return na && !nb;
            return keys[a].compare(keys[b]) < 0;
        });
    }
    // The order is always ascending; sortedColumn_ records which column produced it.
    applyPermutation(std::move(perm));
    sortedColumn_ = column;
    return true;
}

}
