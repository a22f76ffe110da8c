#pragma once
#include <QString>

#include "platform/db/Statement.h"

class GridSettings;
class QObject;
class QMenu;
class QWidget;
namespace fb {
class Attachment;
class Transaction;
}
namespace grid {
class DataGrid;
}

// Stored grid layouts in TBL_GRID_PARAMS, one row per (computer name,
// form class + "_" + grid name). The data module owns one on its connection
// and default transaction.
class GridLayoutStore
{
public:
    GridLayoutStore(fb::Attachment &db, fb::Transaction &tr, QString computerName);

    // The stored layout text, empty when the workstation has none.
    QString LoadGridXML(const QObject *form, const grid::DataGrid *grid);
    // Stores the grid's current layout and commits retaining.
    void SaveGridXML(const QObject *form, grid::DataGrid *grid, GridSettings &settings);

    // "TfrmTovars" and "DBGridEhKartoteka" give "TfrmTovars_DBGridEhKartoteka".
    static QString gridName(const QObject *form, const grid::DataGrid *grid);

    fb::Statement SQLLoadGridXML;
    fb::Statement SQLSaveGridXML;

private:
    fb::Transaction &tr_;
    QString computerName_;
};

namespace grid {

// The calling order of a screen: when shown, each managed grid gets its stored
// layout (or its own when none) and its settings menu; when hidden, its
// layout is stored.
void loadManagedGrid(GridLayoutStore &store, GridSettings &settings, QWidget *form, grid::DataGrid *grid, QMenu *menu);
void saveManagedGrid(GridLayoutStore &store, GridSettings &settings, QWidget *form, grid::DataGrid *grid);

}
