#pragma once
#include "GridLayoutXML.h"
#include "platform/grid/DataGrid.h"

class QObject;

// The grid's current layout, as GridSettingsToXML writes it.
GridLayout GridLayoutOfGrid(const grid::DataGrid &grid);

// Rebuilds the grid's columns and grid-wide look from a layout. Buttons are
// bound to the actions of `actionSource` by name; names it lacks add none.
// Layout columns whose field the grid's model lacks are left out.
void ApplyGridLayout(grid::DataGrid &grid, const GridLayout &layout, const QObject *actionSource);

// Row-height setting for a font size with double or single height.
int RowHeightSettingFor(int fontSize, bool doubleHeight);

// The point size of a font, also for fonts given in pixels.
int FontPointSize(const QFont &font);
