#pragma once
#include <QIdentityProxyModel>

// The sheet as the counting grid writes it: a new balance or price above the limit is
// refused with a beep and the old value stays (CheckBigValue). Every write of a balance,
// a price or the barcode is reported, since it ends a scan in progress.
class CheckedSheetModel final : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // CUR_BALANCE, REAL_BALANCE, PRICE_DISTRIB, PRICE_ROZN.
    static bool isGuardedField(const QString &field);
    // The value is refused: a guarded field and a number above the limit.
    static bool refuses(const QString &field, const QVariant &value);

signals:
    // A guarded field or EAN13 was about to change (also when refused).
    void scanFieldChanged();

private:
    QString fieldOf(const QModelIndex &index) const;
};
