#pragma once
#include <QString>

class QMenu;
class QObject;
class QWidget;
namespace grid {
class DataGrid;
}

// The data module's layout operations, on mdData's connection and default
// transaction, keyed by this workstation's computer name.
QString LoadGridXML(const QObject *form, const grid::DataGrid *grid);
void SaveGridXML(const QObject *form, grid::DataGrid *grid);

namespace grid {

// A screen's calling order through mdData and frmEditTableProperties: when
// shown, the stored layout (or the grid's own) is applied and the settings
// menu filled; when hidden, the layout is stored.
void showLayout(QWidget *form, grid::DataGrid *grid, QMenu *menu);

}
// True when the data module is connected and the grid editor exists, so that a
// screen's grid layout can be loaded and stored (not so in screen tests).
bool gridLayoutsAvailable();
namespace grid {

void hideLayout(QWidget *form, grid::DataGrid *grid);

}
