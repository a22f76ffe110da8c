#pragma once
#include <QIdentityProxyModel>

// The sheet as the counting grid writes it: a new balance or price above the limit is
// refused with a beep and the old value stays (CheckBigValue). A quantity below 0 is
// refused with a beep, and so is a value the database does not take; both are reported
// with the value typed, for the grid to say so and keep the edit. Every write of a
// balance, a price or the barcode is reported, since it ends a scan in progress.
class CheckedSheetModel final : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    void setSourceModel(QAbstractItemModel *source) override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // CUR_BALANCE, REAL_BALANCE, PRICE_DISTRIB, PRICE_ROZN.
    static bool isGuardedField(const QString &field);
    // The value is refused: a guarded field and a number above the limit.
    static bool refuses(const QString &field, const QVariant &value);
    // The value is a quantity (CUR_BALANCE, REAL_BALANCE) below 0.
    static bool isNegativeQuantity(const QString &field, const QVariant &value);

    static QString negativeQuantityText();
    static QString refusedByDatabaseText(const QString &engineMessage);

signals:
    // A guarded field or EAN13 was about to change (also when refused).
    void scanFieldChanged();
    // The value typed into `field` of sheet row `sheetRow` was not written, for the reason in `message`.
    void editRefused(int sheetRow, const QString &field, const QVariant &value, const QString &message);

private:
    QString fieldOf(const QModelIndex &index) const;

    QString writeFailure_;
};
