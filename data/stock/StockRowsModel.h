#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace fb {
class Statement;
}

// Rows of a stock list held in memory, columns named by the query's fields.
// The expiry test, when set, paints the whole row red.
class StockRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Row = QVector<QVariant>;
    using ExpiryTest = std::function<bool(const QVariant &gdate)>;

    explicit StockRowsModel(QObject *parent = nullptr);

    // Reads every row of an executed statement.
    void load(fb::Statement &statement);
    // Replaces row `row` with the current row of an executed statement.
    void replaceRow(int row, fb::Statement &statement);
    void setRows(const QStringList &fields, QVector<Row> rows);
    void clear();

    const QStringList &fields() const { return fields_; }
    const QVector<Row> &rows() const { return rows_; }
    int fieldIndex(const QString &field) const { return fields_.indexOf(field); }
    QVariant value(int row, const QString &field) const;
    int rowOfId(int id) const; // -1 when not listed

    void setExpiryTest(ExpiryTest test) { expiryTest_ = std::move(test); }
    bool isExpiryNear(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    QStringList fields_;
    QVector<Row> rows_;

private:
    static Row readRow(fb::Statement &statement);
    ExpiryTest expiryTest_;
};
