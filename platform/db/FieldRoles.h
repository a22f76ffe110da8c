#pragma once
#include <QtCore/qnamespace.h>

namespace fb {

// Header roles (Qt::Horizontal) a table model answers to describe its fields;
// the grid reads them (platform/grid/FieldInfo.h re-exports them).
enum FieldRole {
    FieldNameRole = Qt::UserRole + 0x4B00, // QString
    FieldTypeRole,                         // int, a QMetaType::Type
    FieldDisplayWidthRole,                 // int, display width in characters
};

} // namespace fb
