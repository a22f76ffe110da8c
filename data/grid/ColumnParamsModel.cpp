/*
 * Presents a list of ColumnParamsRow records as a flat table model, with one row per record and
 * one column per Field; header names, types and widths come from the kFields table. Callers either
 * replace the whole list with setRows, or edit a record in place through row() and then announce
 * the edit with rowChanged or allRowsChanged. Views edit cells through setData, which writes
 * straight into the stored record. The ColorFont column carries no text and shows the record's
 * COLOR_FONT only as a background colour.
 */
#include "data/grid/ColumnParamsModel.h"

#include <QGuiApplication>
#include <QPalette>

#include "platform/grid/FieldInfo.h"
#include "platform/grid/WinColor.h"

namespace {

// Header facts for one Field: the name served for the display and field-name roles, a QMetaType id
// for the type role, and the width for the display-width role.
struct FieldDef
{
    const char *name;
    int type;
    int displayWidth;
};

// Indexed by Field, so entries must stay in enum order: kFields[WidthColumn] must be the
// WIDTH_COLUMN entry, with Int and 6.
const FieldDef kFields[ColumnParamsModel::FieldCount] = {
    {"NUM_COLUMN", QMetaType::Int, 5},          {"CAPTION_COLUMN", QMetaType::QString, 30}, {"NAME_FIELD", QMetaType::QString, 20},
    {"DISPLAY_FORMAT", QMetaType::QString, 12}, {"VISIBLE_COLUMN", QMetaType::Bool, 5},     {"WIDTH_COLUMN", QMetaType::Int, 6},
    {"IS_READ_ONLY", QMetaType::Bool, 5},       {"NAME_FONT", QMetaType::QString, 20},      {"ColorFont", QMetaType::QString, 6},
    {"SIZE_FONT", QMetaType::Int, 5},           {"FONT_IS_BOLD", QMetaType::Bool, 5},       {"FONT_IS_ITALIC", QMetaType::Bool, 5},
    {"CHECK_BOXES", QMetaType::Bool, 5},        {"SUM_BY_COLUMN", QMetaType::Bool, 5},      {"COUNT_EDIT_BUTTONS", QMetaType::Int, 6},
};

}

ColumnParamsModel::ColumnParamsModel(QObject *parent) : QAbstractTableModel(parent) {}

// field must lie in 0..FieldCount-1, because it indexes kFields directly.
QString ColumnParamsModel::fieldName(int field) { return QString::fromLatin1(kFields[field].name); }

void ColumnParamsModel::setRows(const QList<ColumnParamsRow> &rows)
{
    // A reset rather than row inserts, so attached views rebuild from the new list whatever its
    // size.
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

// Covers every column of the row, for edits made through row() that never pass through setData.
void ColumnParamsModel::rowChanged(int index) { emit dataChanged(this->index(index, 0), this->index(index, FieldCount - 1)); }

void ColumnParamsModel::allRowsChanged()
{
    // With no rows, index(-1, …) would be invalid, so nothing is signalled.
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, FieldCount - 1));
}

int ColumnParamsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int ColumnParamsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : FieldCount; }

QVariant ColumnParamsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const ColumnParamsRow &r = rows_[index.row()];
    // Checked before the role filter so that this column can answer BackgroundRole. EditRole gives
    // an empty string so an editor starts blank, and DisplayRole gives nothing, which leaves the
    // cell without text.
    if (index.column() == ColorFont) {
        if (role == Qt::BackgroundRole)
            return grid::colorFromWin(r.COLOR_FONT, QGuiApplication::palette());
        return role == Qt::EditRole ? QVariant(QString()) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case NumColumn: return r.NUM_COLUMN;
    case CaptionColumn: return r.CAPTION_COLUMN;
    case NameField: return r.NAME_FIELD;
    case DisplayFormat: return r.DISPLAY_FORMAT;
    case VisibleColumn: return r.VISIBLE_COLUMN;
    case WidthColumn: return r.WIDTH_COLUMN;
    case IsReadOnly: return r.IS_READ_ONLY;
    case NameFont: return r.NAME_FONT;
    case SizeFont: return r.SIZE_FONT;
    case FontIsBold: return r.FONT_IS_BOLD;
    case FontIsItalic: return r.FONT_IS_ITALIC;
    case CheckBoxes: return r.CHECK_BOXES;
    case SumByColumn: return r.SUM_BY_COLUMN;
    case CountEditButtons: return r.COUNT_EDIT_BUTTONS;
    default: return {};
    }
}

bool ColumnParamsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only EditRole writes. A non-numeric value such as "abc" in an Int column is stored as 0 by
    // toInt.
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    ColumnParamsRow &r = rows_[index.row()];
    switch (index.column()) {
    case CaptionColumn: r.CAPTION_COLUMN = value.toString(); break;
    case NameField: r.NAME_FIELD = value.toString(); break;
    case DisplayFormat: r.DISPLAY_FORMAT = value.toString(); break;
    case VisibleColumn: r.VISIBLE_COLUMN = value.toBool(); break;
    case WidthColumn: r.WIDTH_COLUMN = value.toInt(); break;
    case IsReadOnly: r.IS_READ_ONLY = value.toBool(); break;
    case NameFont: r.NAME_FONT = value.toString(); break;
    case SizeFont: r.SIZE_FONT = value.toInt(); break;
    case FontIsBold: r.FONT_IS_BOLD = value.toBool(); break;
    case FontIsItalic: r.FONT_IS_ITALIC = value.toBool(); break;
    case CheckBoxes: r.CHECK_BOXES = value.toBool(); break;
    case SumByColumn: r.SUM_BY_COLUMN = value.toBool(); break;
    // NumColumn, ColorFont and CountEditButtons land here and stay unchanged, which matches the
    // columns that flags() leaves uneditable.
    default: return false;
    }
    emit dataChanged(index, index);
    return true;
}

QVariant ColumnParamsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FieldCount)
        return {};
    switch (role) {
    // DisplayRole and FieldNameRole both give the field name. Section 5 gives WIDTH_COLUMN, with
    // type Int and width 6 under the other two roles.
    case Qt::DisplayRole:
    case grid::FieldNameRole: return fieldName(section);
    case grid::FieldTypeRole: return kFields[section].type;
    case grid::FieldDisplayWidthRole: return kFields[section].displayWidth;
    default: return {};
    }
}

Qt::ItemFlags ColumnParamsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() != NumColumn && index.column() != ColorFont && index.column() != CountEditButtons)
        f |= Qt::ItemIsEditable;
    return f;
}
