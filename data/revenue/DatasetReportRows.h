#pragma once
#include "platform/db/Dataset.h"
#include "platform/report/Dataset.h"

// The rows of a screen's dataset as a report dataset; follows it as it is re-read.
class DatasetReportRows final : public report::Dataset
{
public:
    explicit DatasetReportRows(const fb::Dataset &rows) : rows_(rows) {}
    QStringList fieldNames() const override { return rows_.fieldNames(); }
    int rowCount() const override { return rows_.rowCount(); }
    QVariant value(int row, const QString &field) const override { return rows_.value(row, field); }

private:
    const fb::Dataset &rows_;
};
