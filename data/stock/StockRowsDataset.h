#pragma once
#include "data/stock/StockRowsModel.h"
#include "platform/report/Dataset.h"

// The rows of a stock list as a report dataset; follows the list as it changes.
class StockRowsDataset final : public report::Dataset
{
public:
    explicit StockRowsDataset(const StockRowsModel &rows) : rows_(rows) {}
    QStringList fieldNames() const override { return rows_.fields(); }
    int rowCount() const override { return rows_.rowCount(); }
    QVariant value(int row, const QString &field) const override { return rows_.value(row, field); }

private:
    const StockRowsModel &rows_;
};
