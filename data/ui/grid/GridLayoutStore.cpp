/*
 * Reads and writes layout text through two prepared statements on the shared transaction. Each row
 * is keyed by computer name and gridName. A load takes the first matching row, and a save uses
 * update-or-insert on that key pair, so repeated saves overwrite the same row before committing.
 */
#include "data/ui/grid/GridLayoutStore.h"

#include "data/ui/grid/GridSettings.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"

namespace {
const char *const kLoadGridXML = "select GRID_XML from TBL_GRID_PARAMS where COMP_NAME = :COMP_NAME and GRID_NAME = :GRID_NAME";
const char *const kSaveGridXML = "update or insert into TBL_GRID_PARAMS (COMP_NAME, GRID_NAME, GRID_XML) values (:COMP_NAME, :GRID_NAME, :GRID_XML)"
                                 " matching (COMP_NAME, GRID_NAME)";
}

GridLayoutStore::GridLayoutStore(fb::Attachment &db, fb::Transaction &tr, QString computerName)
    : SQLLoadGridXML(db, tr, QString::fromLatin1(kLoadGridXML)), SQLSaveGridXML(db, tr, QString::fromLatin1(kSaveGridXML)), tr_(tr),
      computerName_(std::move(computerName))
{}

QString GridLayoutStore::gridName(const QObject *form, const grid::DataGrid *grid)
{
    // Uses the meta-object's class name, so a form subclass gets its own key.
    return QString::fromLatin1(form->metaObject()->className()) + QLatin1Char('_') + grid->objectName();
}

QString GridLayoutStore::LoadGridXML(const QObject *form, const grid::DataGrid *grid)
{
    SQLLoadGridXML.setParam("COMP_NAME", computerName_);
    SQLLoadGridXML.setParam("GRID_NAME", gridName(form, grid));
    SQLLoadGridXML.execute();
    QString text;
    // With no row, the result stays empty, and ApplyGridSettings then falls back to the grid's own
    // layout.
    if (SQLLoadGridXML.next())
        text = SQLLoadGridXML.value(0).toString();
    // Closing releases the cursor so that the statement can run again on the next call.
    SQLLoadGridXML.close();
    return text;
}

void GridLayoutStore::SaveGridXML(const QObject *form, grid::DataGrid *grid, GridSettings &settings)
{
    SQLSaveGridXML.setParam("COMP_NAME", computerName_);
    SQLSaveGridXML.setParam("GRID_NAME", gridName(form, grid));
    SQLSaveGridXML.setParam("GRID_XML", settings.GridSettingsToXML(grid));
    SQLSaveGridXML.execute();
    // Makes the save permanent while the same transaction stays open for the later statements that
    // share it.
    tr_.commitRetaining();
}

void grid::loadManagedGrid(GridLayoutStore &store, GridSettings &settings, QWidget *form, grid::DataGrid *grid, QMenu *menu)
{
    settings.ApplyGridSettings(menu, store.LoadGridXML(form, grid), grid);
}

void grid::saveManagedGrid(GridLayoutStore &store, GridSettings &settings, QWidget *form, grid::DataGrid *grid) { store.SaveGridXML(form, grid, settings); }
