#pragma once
#include "data/stock/StockRowsModel.h"

// The goods picker's copy of a stock search: only rows with a positive balance,
// the fields it shows, and the editable quantity SELECTEDQNT. A quantity above
// 0 and not above the row's balance is a choice; any other is set back to 0.
class GoodsPickerRows final : public StockRowsModel
{
    Q_OBJECT
public:
    explicit GoodsPickerRows(QObject *parent = nullptr);

    // Empties the rows and copies those of `source` whose QNT_BALANCE is above 0.
    void fillFrom(const StockRowsModel &source);

    // The quantity Enter picks on a row: the smaller of 1 and its balance.
    double enterQuantity(int row) const;
    double selectedQuantity(int row) const;
    void setCurrentRow(int row);

    static const QStringList &pickerFields();

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void chosen(int stockLineId, double quantity);

private:
    int selectedColumn_ = -1;
    int currentRow_ = -1;
};
