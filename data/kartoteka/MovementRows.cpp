/*
 * Replaces only the display text of the document-kind and quantity columns, formatting the stored
 * edit-role value through kartotekasql helpers; every other column and role falls through to
 * StockRowsModel unchanged.
 */
#include "data/kartoteka/MovementRows.h"
#include "data/kartoteka/KartotekaSql.h"

QVariant MovementRows::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole && index.isValid() && index.column() < fields_.size()) {
        const QString &field = fields_[index.column()];
        const QVariant v = StockRowsModel::data(index, Qt::EditRole);
        if (field == QLatin1String("TYPE_DOC"))
            return kartotekasql::movementKindText(v.toInt());
        if (field == QLatin1String("QNT_PRIHOD") || field == QLatin1String("QNT_RASHOD"))
            return kartotekasql::movementQuantityText(v.toDouble());
    }
    return StockRowsModel::data(index, role);
}
