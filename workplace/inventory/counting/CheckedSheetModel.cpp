#include "workplace/inventory/counting/CheckedSheetModel.h"

#include "data/inventory/counting/CountingRules.h"
#include "data/text/TextUtils.h"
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
    return isGuardedField(field) && !value.isNull() && counting::IsBigValue(numberOf(value));
}

QString CheckedSheetModel::fieldOf(const QModelIndex &index) const
{
    return headerData(index.column(), Qt::Horizontal, fb::FieldNameRole).toString().toUpper();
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
    return QIdentityProxyModel::setData(index, value, role);
}
