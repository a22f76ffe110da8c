#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QLocale>
#include <QPointer>
#include <QVector>

#include "platform/grid/Column.h"

namespace grid {

// Extra roles the grid model answers.
enum GridRole {
    VerticalTitleRole = Qt::UserRole + 0x4B10, // header: bool
    SourceRowRole,                             // data: int, the row in the source model
};

// The grid's view of a source table model: its columns are the grid columns
// (bound to source fields by name), its rows the source rows in the current
// sort order. Formats, fonts, colours and check boxes are applied here.
class GridModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return source_; }

    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return columns_; }
    // Source column bound to a grid column, -1 when the field is missing.
    int sourceColumn(int column) const;

    void setGridFont(const QFont &font);
    void setFontColor(const QColor &color);
    void setRowColors(const QColor &odd, const QColor &even);

    // Sorts ascending by a column's field; false when it has none.
    bool sortByColumn(int column);
    int sortedColumn() const { return sortedColumn_; }
    void clearSort();

    int sourceRow(int row) const;
    int rowOfSourceRow(int sourceRow) const;

    // Sum of a column's field over all rows (0 for a missing field).
    QVariant columnSum(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The source model's own value of a role for a cell (invalid without a source cell).
    QVariant sourceCellValue(const QModelIndex &src, int role) const;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void sumsChanged();

private:
    void rebindFields();
    void connectSource();
    void forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    QModelIndex sourceIndex(const QModelIndex &index) const;
    void applyPermutation(QVector<int> perm);
    void invalidateSums() const;

    QPointer<QAbstractItemModel> source_;
    QList<Column> columns_;
    QVector<int> fieldColumn_; // per grid column, the source column
    QVector<QFont> fonts_;     // per grid column
    QVector<QColor> colors_;   // per grid column, invalid: grid colour
    QVector<int> fieldType_;   // per grid column, the field's type when known
    QVector<int> perm_;        // grid row -> source row; empty: identity
    QVector<int> inverse_;     // source row -> grid row, while sorted
    int sortedColumn_ = -1;
    QFont gridFont_;
    QColor fontColor_;
    QColor oddRowColor_, evenRowColor_;
    QLocale locale_;
    mutable QVector<QVariant> sums_;
    mutable bool sumsValid_ = false;
    QList<QMetaObject::Connection> connections_;
};

}
