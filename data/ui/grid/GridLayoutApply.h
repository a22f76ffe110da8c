#pragma once
#include "data/grid/GridLayoutXML.h"
#include "platform/grid/DataGrid.h"

class QAbstractItemModel;
class QObject;

namespace grid {

// The grid's current layout, as GridSettingsToXML writes it.
GridLayout layoutOfGrid(const grid::DataGrid &grid);

// Rebuilds the grid's columns and grid-wide look from a layout. Buttons are
// bound to the actions of `actionSource` by name; names it lacks add none.
// Layout columns whose field the grid's model lacks are left out, unless the
// model has no columns at all yet (a dataset not opened): then all stay.
void applyLayout(grid::DataGrid &grid, const GridLayout &layout, const QObject *actionSource);

// Whether a column of the field may show check boxes (a boolean or integer
// field) or a sum footer (a number field). A field the model lacks may not;
// when the model cannot tell the type yet (no rows without type roles, or no
// columns yet), the stored flag holds.
bool fieldShowsCheckBoxes(const QAbstractItemModel *model, const QString &field, bool stored);
bool fieldTakesSum(const QAbstractItemModel *model, const QString &field, bool stored);

// Row-height setting for a font size with double or single height.
int rowHeightSettingFor(int fontSize, bool doubleHeight);

// The point size of a font, also for fonts given in pixels.
int fontPointSize(const QFont &font);

}
