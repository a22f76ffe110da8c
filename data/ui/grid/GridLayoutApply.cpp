/*
 * Converts between a grid's live columns and a GridLayout record in both directions: layoutOfGrid
 * reads the grid, and applyLayout rebuilds it. The fieldType helpers check stored check-box and
 * sum flags against the model's field types, so a flag survives only where the field's type allows
 * it.
 */
#include "data/ui/grid/GridLayoutApply.h"

#include <QAction>

#include "platform/grid/FieldInfo.h"

namespace {

QFont makeFont(const QString &family, int pointSize, bool bold, bool italic)
{
    QFont f(family);
    // A size of zero or below falls back to 10 points.
    f.setPointSize(pointSize > 0 ? pointSize : 10);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

grid::Column columnOfLayout(const GridColumnLayout &c, const QAbstractItemModel *model, const QObject *actionSource)
{
    grid::Column col;
    col.visible = c.visible;
    col.fieldName = c.fieldName;
    col.title = c.titleOrField();
    col.displayFormat = c.format;
    col.width = c.width;
    col.readOnly = c.readOnly;
    col.fontColor = c.fontColor;
    col.font = makeFont(c.fontName, c.fontSize, c.bold, c.italic);
    // A column shows check boxes only when the stored flag is set and the field's type allows
    // them, and such columns get a vertical title.
    col.checkBoxes = c.checkBoxes && grid::fieldShowsCheckBoxes(model, c.fieldName, c.checkBoxes);
    col.verticalTitle = col.checkBoxes;
    if (c.sum && grid::fieldTakesSum(model, c.fieldName, c.sum))
        col.footer.kind = grid::FooterKind::Sum;
    for (const QString &name : c.buttons) {
        // Buttons are bound by action object name under actionSource, and names with no matching
        // action are dropped.
        QAction *action = actionSource ? actionSource->findChild<QAction *>(name) : nullptr;
        if (action)
            col.buttons << grid::CellButton{name, action};
    }
    return col;
}

// Whether the model names its fields yet; one not yet opened (no columns) does not.
bool fieldsKnown(const QAbstractItemModel *model) { return model && model->columnCount() > 0; }

// The field's type, UnknownType when the model cannot tell; nothing when it lacks the field.
std::optional<int> fieldType(const QAbstractItemModel *model, const QString &name)
{
    // With no model or no columns yet, UnknownType makes the callers keep the stored flag, whereas
    // nullopt would drop it.
    if (!fieldsKnown(model))
        return QMetaType::UnknownType;
    const int field = grid::findField(model, name);
    if (field < 0)
        return std::nullopt;
    return grid::fieldInfo(model, field).typeId;
}

}

bool grid::fieldShowsCheckBoxes(const QAbstractItemModel *model, const QString &field, bool stored)
{
    const std::optional<int> type = fieldType(model, field);
    if (!type)
        return false;
    // Callers in this file ask only when the stored flag is set, so a known integer or boolean
    // type yields true and any other known type yields false.
    return *type == QMetaType::UnknownType ? stored : grid::isBooleanType(*type) || grid::isIntegerType(*type);
}

bool grid::fieldTakesSum(const QAbstractItemModel *model, const QString &field, bool stored)
{
    const std::optional<int> type = fieldType(model, field);
    if (!type)
        return false;
    return *type == QMetaType::UnknownType ? stored : grid::isNumericType(*type);
}

int grid::fontPointSize(const QFont &font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    // Converts pixels to points at 96 dpi, so 16 px gives 12 pt; a font with neither size set
    // gives 10.
    return font.pixelSize() > 0 ? qRound(font.pixelSize() * 72.0 / 96.0) : 10;
}

// With font size 10, double height gives 22 and single height gives 4.
int grid::rowHeightSettingFor(int fontSize, bool doubleHeight) { return doubleHeight ? fontSize + 12 : 4; }

GridLayout grid::layoutOfGrid(const grid::DataGrid &grid)
{
    GridLayout layout;
    layout.gridName = grid.objectName();
    // A threshold of 5 separates the single-height setting of 4 from double-height settings.
    layout.doubleHeight = grid.rowHeightSetting() >= 5;
    const QFont gridFont = grid.gridFont();
    layout.fontSize = grid::fontPointSize(gridFont);
    layout.fontName = gridFont.family();
    layout.fontColor = grid.fontColor();
    layout.evenRowColor = grid.evenRowColor();
    layout.oddRowColor = grid.oddRowColor();
    for (const grid::Column &col : grid.columns()) {
        GridColumnLayout c;
        c.visible = col.visible;
        c.fieldName = col.fieldName;
        c.title = col.title;
        c.format = col.displayFormat;
        c.width = col.width;
        c.readOnly = col.readOnly;
        // A column using the default colour is stored with the grid's colour, so the layout
        // records an explicit value.
        c.fontColor = col.fontColor == grid::kWinColorDefault ? grid.fontColor() : col.fontColor;
        const QFont f = col.font.value_or(gridFont);
        c.fontName = f.family();
        c.fontSize = grid::fontPointSize(f);
        c.bold = f.bold();
        c.italic = f.italic();
        c.checkBoxes = col.checkBoxes;
        // Any footer kind is stored as a sum, but applyLayout restores only Sum.
        c.sum = col.footer.kind != grid::FooterKind::None;
        for (const grid::CellButton &b : col.buttons)
            c.buttons << b.actionName;
        layout.columns << c;
    }
    return layout;
}

void grid::applyLayout(grid::DataGrid &grid, const GridLayout &layout, const QObject *actionSource)
{
    // The grid and title fonts take the family and size only; bold and italic apply per column.
    const QFont font = makeFont(layout.fontName, layout.fontSize, false, false);
    grid.setGridFont(font);
    grid.setFontColor(layout.fontColor);
    grid.setEvenRowColor(layout.evenRowColor);
    grid.setOddRowColor(layout.oddRowColor);
    grid.setRowHeightSetting(grid::rowHeightSettingFor(layout.fontSize, layout.doubleHeight));
    grid.setTitleFont(font);
    const QAbstractItemModel *model = grid.model();
    QList<grid::Column> columns;
    for (const GridColumnLayout &c : layout.columns) {
        // A stored column whose field is gone is left out; while the model has
        // no fields yet (not opened), every column stays.
        if (fieldsKnown(model) && !c.fieldName.isEmpty() && grid::findField(model, c.fieldName) < 0)
            continue;
        columns << columnOfLayout(c, model, actionSource);
    }
    // Replaces all columns at once, so grid columns absent from the layout disappear.
    grid.setColumns(columns);
}
