#pragma once
#include <QAbstractTableModel>
#include <QVariant>
#include <vector>

namespace fb {
class Attachment;
class Transaction;
}

// The rows of one select, read once, as a read-only table model that
// describes its fields to the grid (name, type, display width).
class SelectModel final : public QAbstractTableModel {
public:
    SelectModel(fb::Attachment &db, fb::Transaction &tr, const QString &sql, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Field {
        QString name;
        int typeId;
        int displayWidth;
    };
    std::vector<Field> fields_;
    std::vector<std::vector<QVariant>> rows_;
};
