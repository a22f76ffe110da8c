#pragma once
#include "data/inventory/InventorySheet.h"
#include "platform/report/Dataset.h"

// The shown sheet as a report dataset; follows the sheet as it changes.
class SheetReportDataset final : public report::Dataset
{
public:
    explicit SheetReportDataset(const InventorySheet &sheet) : sheet_(sheet) {}
    QStringList fieldNames() const override { return sheet_.dataset().fieldNames(); }
    int rowCount() const override { return sheet_.rowCount(); }
    QVariant value(int row, const QString &field) const override { return sheet_.value(row, field); }

private:
    const InventorySheet &sheet_;
};
