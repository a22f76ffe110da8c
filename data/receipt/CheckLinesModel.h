#pragma once
#include "platform/db/DatasetModel.h"
#include <functional>

// The receipt lines for the grid: the dataset's fields plus the computed
// portion column TextFasovka. Only QNT_SALE and DISCOUNT_PROC are editable,
// and an edit goes to the screen's handler, which applies the receipt's rules.
class CheckLinesModel final : public fb::DatasetModel
{
    Q_OBJECT
public:
    static inline const QString kTextFasovka = QStringLiteral("TextFasovka");

    explicit CheckLinesModel(fb::Dataset *dataset, QObject *parent = nullptr);

    // (row, field, value) -> true when the edit was taken.
    std::function<bool(int, const QString &, const QVariant &)> onEdit;

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    bool isPortionColumn(int column) const;
};
