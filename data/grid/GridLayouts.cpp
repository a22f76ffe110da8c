/*
 * Loads, saves, shows and hides grids' stored layouts through a single GridLayoutStore built on
 * the current data module's database, transaction and computer name. Showing hands the loaded XML
 * and the menu to frmEditTableProperties, and hiding saves the layout.
 */
#include "GridLayouts.h"

#include <memory>

#include "GridLayoutStore.h"
#include "UEditTableProperties.h"
#include "data/db/UData.h"
#include "platform/sys/ComputerName.h"

namespace {

// The store on the current data module's connection.
GridLayoutStore &store()
{
    static const TmdData *owner = nullptr;
    static std::unique_ptr<GridLayoutStore> current;
    // Rebuilt whenever mdData points to a different module than the one the store was made for;
    // mdData must be set before the first call.
    if (!current || owner != mdData) {
        current = std::make_unique<GridLayoutStore>(mdData->DB, mdData->Tr, sys::computerName());
        owner = mdData;
    }
    return *current;
}

}

QString LoadGridXML(const QObject *form, const grid::DataGrid *grid) { return store().LoadGridXML(form, grid); }

void SaveGridXML(const QObject *form, grid::DataGrid *grid)
{
    store().SaveGridXML(form, grid, frmEditTableProperties->Settings());
}

void ShowGridLayout(QWidget *form, grid::DataGrid *grid, QMenu *menu)
{
    frmEditTableProperties->ApplyGridSettings(menu, LoadGridXML(form, grid), grid);
}

void HideGridLayout(QWidget *form, grid::DataGrid *grid) { SaveGridXML(form, grid); }
