/*
 * Reads a whole select into memory once, in the constructor, and serves it as a read-only Qt table
 * model. typeOfField maps each Firebird column to a Qt type id, and displayWidthOf gives it a
 * width. Both reach the grid through headerData's custom roles, while data returns the stored
 * values for the display and edit roles. Nothing re-reads the database afterwards.
 */
#include "SelectModel.h"

#include <QDateTime>
#include <firebird/Interface.h>

#include "platform/db/Decimal.h"
#include "platform/db/Statement.h"
#include "platform/grid/FieldInfo.h"

namespace {

int typeOfField(const fb::FieldInfo &f)
{
    switch (f.type) {
    case SQL_SHORT:
    case SQL_LONG:
        // A negative scale marks a fixed-point numeric, so the column is typed as Decimal rather
        // than as a plain integer. The 64-bit case below follows the same rule.
        return f.scale < 0 ? qMetaTypeId<fb::Decimal>() : int(QMetaType::Int);
    case SQL_INT64:
        return f.scale < 0 ? qMetaTypeId<fb::Decimal>() : int(QMetaType::LongLong);
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QMetaType::Double;
    case SQL_TYPE_DATE:
        return QMetaType::QDate;
    case SQL_TYPE_TIME:
        return QMetaType::QTime;
    case SQL_TIMESTAMP:
        return QMetaType::QDateTime;
    case SQL_BOOLEAN:
        return QMetaType::Bool;
    default:
        return QMetaType::QString;
    }
}

int displayWidthOf(const fb::FieldInfo &f, int typeId)
{
    // Strings take their declared length; every other type gets 10.
    return typeId == QMetaType::QString ? int(f.length) : 10;
}

}

SelectModel::SelectModel(fb::Attachment &db, fb::Transaction &tr, const QString &sql, QObject *parent)
    : QAbstractTableModel(parent)
{
    fb::Statement select(db, tr, sql);
    select.execute();
    for (int i = 0; i < select.fieldCount(); ++i) {
        const fb::FieldInfo &f = select.field(i);
        const int type = typeOfField(f);
        fields_.push_back({select.fieldName(i), type, displayWidthOf(f, type)});
    }
    while (select.next()) {
        std::vector<QVariant> row;
        row.reserve(fields_.size());
        for (int i = 0; i < int(fields_.size()); ++i)
            row.push_back(select.value(i));
        rows_.push_back(std::move(row));
    }
    // The transaction passed in is used but not committed; committing it stays with the caller.
    select.close();
}

int SelectModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int SelectModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(fields_.size()); }

QVariant SelectModel::data(const QModelIndex &index, int role) const
{
    // Rows and columns are not bounds-checked beyond isValid, so indexes must come from this
    // model.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return rows_[index.row()][index.column()];
}

QVariant SelectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(fields_.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case grid::FieldNameRole: return fields_[section].name;
    case grid::FieldTypeRole: return fields_[section].typeId;
    case grid::FieldDisplayWidthRole: return fields_[section].displayWidth;
    default: return {};
    }
}
