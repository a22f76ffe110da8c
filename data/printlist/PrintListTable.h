#pragma once
#include "platform/report/Dataset.h"

#include <QAbstractTableModel>
#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace fb {
class Statement;
}

// The print list's in-memory table (TblList): one row per queue row, fields of
// fixed types and lengths, every cell editable.
class PrintListTable final : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Field
    {
        QString name;
        QMetaType::Type type;
        int length = 0; // strings: the longest value kept
    };
    static const QVector<Field> &fields();
    static QStringList fieldNames();

    explicit PrintListTable(QObject *parent = nullptr);

    // Empties the table and copies every row of the executed statement, fields by name.
    void load(fb::Statement &list);
    void clear();
    void appendRow(const QVariantList &values); // in the order of fields()

    QVariant value(int row, const QString &field) const;
    void setValue(int row, const QString &field, const QVariant &value);

    // The count buttons: every QNT set to `count`, or moved by `delta`.
    void setAllCounts(int count);
    void addToAllCounts(int delta);

    // TblToPrint: QNT copies of each row whose QNT is above 0, in order.
    std::shared_ptr<report::MemoryDataset> FillPrintTable() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    static QVariant converted(const Field &field, const QVariant &value);
    int qntColumn() const;

    QVector<QVariantList> rows_;
};
