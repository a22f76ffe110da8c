#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QSet>

namespace fb {

class Dataset;

// A table model over a dataset for grids: one column per field, in select order.
// DisplayRole gives text (numbers with the locale's decimal separator and their scale,
// dates as dd.MM.yyyy), EditRole the value itself. setData writes the row through the
// dataset's update statement; a refused write emits writeFailed with the engine's
// message and leaves the row unchanged. Horizontal headers also answer the field
// roles of FieldRoles.h: the field name (captions aside), its value type and, for
// text fields, its length in characters.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    Dataset *dataset() const { return dataset_; }
    int column(const QString &field) const; // -1 when the dataset has no such field
    QString field(int column) const;
    void setCaption(const QString &field, const QString &caption);
    void setReadOnly(const QString &field, bool readOnly = true);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Text of a value as a grid shows it.
    static QString displayText(const QVariant &value);

signals:
    void writeFailed(const QString &message);

private:
    Dataset *dataset_;
    QHash<QString, QString> captions_;
    QSet<QString> readOnly_;
};

} // namespace fb
