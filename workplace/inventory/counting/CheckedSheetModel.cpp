/*
 * Wraps the sheet's model so that every edit from the counting grid is checked before it reaches
 * the database, and a refused one is reported. setData first announces a change to a scan field.
 * It then refuses a too-large balance or price with only a beep, and a negative quantity with a
 * message. Otherwise it passes the write on, turning a writeFailed from the dataset into an
 * editRefused.
 */
#include "workplace/inventory/counting/CheckedSheetModel.h"

#include "data/inventory/counting/CountingRules.h"
#include "data/text/TextUtils.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/FieldRoles.h"
#include "platform/ui/Beeper.h"

namespace {

double numberOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return StrToFloatAnySep(value.toString().trimmed());
    return value.toDouble();
}

}

bool CheckedSheetModel::isGuardedField(const QString &field)
{
    return field == u"CUR_BALANCE" || field == u"REAL_BALANCE" || field == u"PRICE_DISTRIB" || field == u"PRICE_ROZN";
}

bool CheckedSheetModel::refuses(const QString &field, const QVariant &value)
{
    // A null value, such as a cleared cell, is never refused.
    return isGuardedField(field) && !value.isNull() && counting::isBigValue(numberOf(value));
}

bool CheckedSheetModel::isNegativeQuantity(const QString &field, const QVariant &value)
{
    return (field == u"CUR_BALANCE" || field == u"REAL_BALANCE") && !value.isNull() && numberOf(value) < 0;
}

QString CheckedSheetModel::negativeQuantityText() { return QStringLiteral("Количество не может быть меньше нуля. Значение не сохранено."); }

QString CheckedSheetModel::refusedByDatabaseText(const QString &engineMessage)
{
    return QStringLiteral("Значение не сохранено: база данных его не принимает.\n") + engineMessage;
}

QString CheckedSheetModel::fieldOf(const QModelIndex &index) const
{
    return headerData(index.column(), Qt::Horizontal, fb::FieldNameRole).toString().toUpper();
}

// The old dataset is disconnected first, so a failure on a model no longer shown cannot fill
// writeFailure_.
void CheckedSheetModel::setSourceModel(QAbstractItemModel *source)
{
    if (auto *old = qobject_cast<fb::DatasetModel *>(sourceModel()))
        disconnect(old, &fb::DatasetModel::writeFailed, this, nullptr);
    QIdentityProxyModel::setSourceModel(source);
    if (auto *dataset = qobject_cast<fb::DatasetModel *>(source))
        connect(dataset, &fb::DatasetModel::writeFailed, this, [this](const QString &message) { writeFailure_ = message; });
}

bool CheckedSheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QString field = fieldOf(index);
    if (role == Qt::EditRole && (isGuardedField(field) || field == u"EAN13"))
        emit scanFieldChanged();
    if (role == Qt::EditRole && refuses(field, value)) {
        ui::beep();
        return false;
    }
    if (role == Qt::EditRole && isNegativeQuantity(field, value)) {
        ui::beep();
        emit editRefused(index.row(), field, value, negativeQuantityText());
        return false;
    }
    // Cleared before the write, so only a writeFailed arriving during this write is reported; a
    // failed write without one returns false with no message.
    writeFailure_.clear();
    if (QIdentityProxyModel::setData(index, value, role))
        return true;
    if (role == Qt::EditRole && !writeFailure_.isEmpty())
        emit editRefused(index.row(), field, value, refusedByDatabaseText(writeFailure_));
    return false;
}
