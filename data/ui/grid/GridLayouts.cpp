#include "data/ui/grid/GridLayouts.h"

#include "data/ui/grid/GridLayoutStore.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "data/db/UData.h"
#include "platform/sys/ComputerName.h"

namespace {

// A store on the current data module's connection, made for each call so that
// it never outlives the data module.
GridLayoutStore storeOfDataModule() { return GridLayoutStore(mdData->DB, mdData->Tr, sys::computerName()); }

}

QString LoadGridXML(const QObject *form, const grid::DataGrid *grid)
{
    GridLayoutStore store = storeOfDataModule();
    return store.LoadGridXML(form, grid);
}

void SaveGridXML(const QObject *form, grid::DataGrid *grid)
{
    GridLayoutStore store = storeOfDataModule();
    store.SaveGridXML(form, grid, frmEditTableProperties->settings());
}

void grid::showLayout(QWidget *form, grid::DataGrid *grid, QMenu *menu) { frmEditTableProperties->ApplyGridSettings(menu, LoadGridXML(form, grid), grid); }

void grid::hideLayout(QWidget *form, grid::DataGrid *grid) { SaveGridXML(form, grid); }

bool gridLayoutsAvailable() { return mdData && mdData->DB.isConnected() && frmEditTableProperties; }
