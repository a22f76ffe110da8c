#pragma once
#include "platform/db/FieldRoles.h"
#include <QAbstractItemModel>
#include <QHash>
#include <QMetaType>
#include <QString>

namespace grid {

// Header roles (Qt::Horizontal) a model may answer to describe its fields.
// Without them the field name is the display header and the type is taken
// from the first row's value.
using fb::FieldDisplayWidthRole;
using fb::FieldNameRole;
using fb::FieldRole;
using fb::FieldTypeRole;

struct FieldInfo
{
    QString name;
    int typeId = QMetaType::UnknownType;
    int displayWidth = 0;
};

FieldInfo fieldInfo(const QAbstractItemModel *model, int column);
// Source column of a field by name (case-insensitive), -1 when none.
int findField(const QAbstractItemModel *model, const QString &name);
QStringList fieldNames(const QAbstractItemModel *model);

// The source columns of a model's fields, read once, found as findField finds them.
class FieldColumns
{
public:
    explicit FieldColumns(const QAbstractItemModel *model);
    int find(const QString &name) const;

private:
    QHash<QString, int> columns_; // by case-folded name
};

bool isIntegerType(int typeId);
// Exact decimals (a model's own type that converts to double) count as float.
bool isDecimalType(int typeId);
bool isFloatType(int typeId);
bool isNumericType(int typeId);
bool isBooleanType(int typeId);

}
