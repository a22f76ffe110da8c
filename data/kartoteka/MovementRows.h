#pragma once
#include "data/stock/StockRowsModel.h"

// The movement rows as the movement grid shows them: the document kind as its
// text, received and sold quantities "%.3f" when above 0, else empty.
class MovementRows final : public StockRowsModel
{
    Q_OBJECT
public:
    using StockRowsModel::StockRowsModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
