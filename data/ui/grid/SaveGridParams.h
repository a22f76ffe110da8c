#pragma once
#include <QString>
#include <functional>

class QObject;
class SettingsStore;
namespace grid {
class DataGrid;
}

// Where the older grid keys go: the settings store's document and SetParam.
struct GridParamsWriter
{
    // Drops the first section of the settings document with exactly this name.
    std::function<void(const QString &section)> removeSection;
    // Writes one value; false when it could not be stored.
    std::function<bool(const QString &section, const QString &key, const QString &value)> setParam;
};

// The older store of a grid's column order, visibility, widths and font, in
// section form class + "_" + grid name. Stops quietly at the first failure.
void SaveGridParams(const GridParamsWriter &writer, const QObject *form, const grid::DataGrid *grid);

// The same through the settings store: the old section named after the form
// class leaves the settings document.
void SaveGridParams(SettingsStore &store, const QObject *form, const grid::DataGrid *grid);
