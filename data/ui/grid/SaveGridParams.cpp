/*
 * Writes a grid's column order, visibility and width, plus its font and row-height flag, as
 * key/value pairs into one settings section, after first removing the section named after the form
 * class. The writer overload does all the work and needs setParam; removeSection is optional. The
 * SettingsStore overload only wraps the store's removeSection and SetParam into a
 * GridParamsWriter.
 */
#include "data/ui/grid/SaveGridParams.h"

#include "data/ui/grid/GridLayoutStore.h"
#include "data/settings/SettingsStore.h"
#include "platform/grid/DataGrid.h"

void SaveGridParams(const GridParamsWriter &writer, const QObject *form, const grid::DataGrid *grid)
{
    if (!form || !grid || !writer.setParam)
        return;
    if (writer.removeSection)
        writer.removeSection(QString::fromLatin1(form->metaObject()->className()));
    const QString section = GridLayoutStore::gridName(form, grid);
    auto put = [&](const QString &key, const QString &value) { return writer.setParam(section, key, value); };
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // Each column writes three keys prefixed by its field name: column 2 with field PRICE,
    // visible, width 80 gives PRICE_Index=2, PRICE_Visible=1 and PRICE_Width=80. The first failed
    // write ends the whole save, so the font keys are never written.
    for (int i = 0; i < grid->columnCount(); ++i) {
        const grid::Column &c = grid->column(i);
        if (!put(c.fieldName + "_Index", QString::number(i)) || !put(c.fieldName + "_Visible", flag(c.visible))
            || !put(c.fieldName + "_Width", QString::number(c.width)))
            return;
    }
    const QFont font = grid->gridFont();
    // The && chain stops at the first false write, so the keys after it are skipped. DoubleHeight
    // is "1" when rowHeightSetting is 5 or more.
    put("FontName", font.family()) && put("FontSize", QString::number(font.pointSize())) && put("FontBold", flag(font.bold()))
        && put("FontItalic", flag(font.italic())) && put("DoubleHeight", flag(grid->rowHeightSetting() >= 5));
}

void SaveGridParams(SettingsStore &store, const QObject *form, const grid::DataGrid *grid)
{
    GridParamsWriter writer;
    writer.removeSection = [&store](const QString &section) { store.removeSection(section); };
    writer.setParam = [&store](const QString &section, const QString &key, const QString &value) { return store.SetParam(section, key, value); };
    SaveGridParams(writer, form, grid);
}
