/*
 * Reads field descriptions from a model's horizontal header roles, falling back to the display
 * header for the name and to the first row's value for the type, and classifies meta types for the
 * formatting and display code.
 */
#include "platform/grid/FieldInfo.h"

#include <QDateTime>

namespace grid {

namespace {
int defaultDisplayWidth(int typeId)
{
    if (isIntegerType(typeId) || isFloatType(typeId))
        return 10;
    switch (typeId) {
    case QMetaType::QDate: return 10;
    case QMetaType::QTime: return 8;
    case QMetaType::QDateTime: return 18;
    case QMetaType::Bool: return 5;
    default: return 20;
    }
}
}

namespace {
// FieldNameRole wins when the model answers it; otherwise the visible header text serves as the
// name.
QString nameOf(const QAbstractItemModel &model, int column)
{
    const QVariant name = model.headerData(column, Qt::Horizontal, FieldNameRole);
    return name.isValid() ? name.toString() : model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}
}

// With no model or an out-of-range column, an empty FieldInfo comes back. Without FieldTypeRole
// the type is that of the first row's edit value, so an empty model stays UnknownType and gets the
// default width of 20.
FieldInfo fieldInfo(const QAbstractItemModel *model, int column)
{
    FieldInfo info;
    if (!model || column < 0 || column >= model->columnCount())
        return info;
    info.name = nameOf(*model, column);
    const QVariant type = model->headerData(column, Qt::Horizontal, FieldTypeRole);
    if (type.isValid())
        info.typeId = type.toInt();
    else if (model->rowCount() > 0)
        info.typeId = model->data(model->index(0, column), Qt::EditRole).metaType().id();
    const QVariant width = model->headerData(column, Qt::Horizontal, FieldDisplayWidthRole);
    info.displayWidth = width.isValid() ? width.toInt() : defaultDisplayWidth(info.typeId);
    return info;
}

// A linear scan: with duplicate names the lowest column wins, and an empty name never matches.
int findField(const QAbstractItemModel *model, const QString &name)
{
    if (!model || name.isEmpty())
        return -1;
    const int n = model->columnCount();
    for (int c = 0; c < n; ++c) {
        if (nameOf(*model, c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

FieldColumns::FieldColumns(const QAbstractItemModel *model)
{
    const int n = model ? model->columnCount() : 0;
    for (int c = 0; c < n; ++c) {
        const QString key = nameOf(*model, c).toCaseFolded();
        if (!columns_.contains(key)) // the first of a name, as findField finds it
            columns_.insert(key, c);
    }
}

// Lookups fold the name the same way the keys were folded, which makes the search
// case-insensitive.
int FieldColumns::find(const QString &name) const { return name.isEmpty() ? -1 : columns_.value(name.toCaseFolded(), -1); }

QStringList fieldNames(const QAbstractItemModel *model)
{
    QStringList names;
    if (!model)
        return names;
    for (int c = 0; c < model->columnCount(); ++c)
        names << nameOf(*model, c);
    return names;
}

bool isIntegerType(int t)
{
    switch (t) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

bool isDecimalType(int t)
{
    // Only user-registered types qualify, and those also convertible to QDateTime are left out, so
    // date-like types are not shown as numbers.
    return t >= QMetaType::User && QMetaType::canConvert(QMetaType(t), QMetaType::fromType<double>())
           && !QMetaType::canConvert(QMetaType(t), QMetaType::fromType<QDateTime>());
}

bool isFloatType(int t) { return t == QMetaType::Double || t == QMetaType::Float || isDecimalType(t); }
bool isNumericType(int t) { return isIntegerType(t) || isFloatType(t); }
bool isBooleanType(int t) { return t == QMetaType::Bool; }

}
