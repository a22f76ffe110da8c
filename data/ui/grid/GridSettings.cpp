/*
 * Applies stored layouts to grids and builds each grid's settings menu. Applying captures the
 * grid's own layout as a fallback, attaches the menu, binds the grid's signals through a child
 * GridBinding, parses the layout, rebuilds the columns and refills the menu. Menu handlers find
 * their grid again through the menu's parent form and that grid's settingsMenu, so one object can
 * serve many grids. current_ and lastLayout_ are shared by every call.
 */
#include "data/ui/grid/GridSettings.h"

#include <QApplication>
#include <QResizeEvent>

#include "data/ui/grid/GridLayoutApply.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/grid/FieldInfo.h"

namespace {

// The first property marks every item added here, and the second singles out the column toggles
// from the command items.
const char *kMenuItemProperty = "kvGridMenuItem";
const char *kColumnItemProperty = "kvGridColumnItem";

// Whether a menu caption names a column: the whole title, or a title level
// that follows a vertical bar.
bool captionNamesTitle(const QString &caption, const QString &title) { return title == caption || title.contains(QLatin1Char('|') + caption); }

// Doubles each '&' so that QMenu shows "R&D" literally instead of treating it as a mnemonic.
QString escapeMnemonic(QString text) { return text.replace('&', QStringLiteral("&&")); }

}

GridSettings::GridSettings(QObject *parent) : QObject(parent) {}

QWidget *GridSettings::formOfMenu(const QMenu *menu) { return menu ? menu->parentWidget() : nullptr; }

grid::DataGrid *GridSettings::gridOfMenu(const QMenu *menu)
{
    QWidget *form = formOfMenu(menu);
    if (!form)
        return nullptr;
    // Searches all descendants of the form, and the first grid whose settings menu matches wins.
    for (grid::DataGrid *g : form->findChildren<grid::DataGrid *>()) {
        if (g->settingsMenu() == menu)
            return g;
    }
    return nullptr;
}

QMenu *GridSettings::menuOfItem(const QAction *item) { return item ? qobject_cast<QMenu *>(item->parent()) : nullptr; }

bool GridSettings::isMenuItem(const QAction *action) { return action && action->property(kMenuItemProperty).toBool(); }

QString GridSettings::GridSettingsToXML(grid::DataGrid *grid, QStringList *lines)
{
    if (grid)
        current_ = grid;
    // Without a given grid or a remembered one, the result is an empty string and nothing is
    // stored.
    if (!current_)
        return {};
    lastLayout_ = grid::layoutToXml(grid::layoutOfGrid(*current_));
    if (lines)
        *lines = lastLayout_.split('\n');
    return lastLayout_;
}

void GridSettings::ApplyGridSettings(QMenu *menu, const QString &layoutText, grid::DataGrid *grid)
{
    // Empty text means no stored layout, so the grid's own layout is applied.
    ApplyGridSettings(menu, layoutText.isEmpty() ? std::nullopt : std::optional(QStringList{layoutText}), grid);
}

void GridSettings::ApplyGridSettings(QMenu *menu, const std::optional<QStringList> &layout, grid::DataGrid *grid)
{
    if (grid)
        current_ = grid;
    if (!current_ || !menu)
        return;
    grid::DataGrid &g = *current_;
    // The grid's own layout is captured before any change, so it can serve as the fallback when
    // the stored text fails to parse.
    const QString own = GridSettingsToXML();
    g.setSettingsMenu(menu);
    bindGrid(g);

    std::optional<GridLayout> parsed;
    if (layout)
        parsed = grid::layoutFromXml(layout->join('\n'));
    if (!parsed)
        parsed = grid::layoutFromXml(own);
    QWidget *form = formOfMenu(menu);
    // Buttons bind to the actions of the menu's form, or of the grid's top-level window when the
    // menu has no parent.
    grid::applyLayout(g, *parsed, form ? static_cast<QObject *>(form) : g.window());
    fillMenu(menu, g);
}

namespace {

// Ties a grid's presses and title clicks to the settings object that applied
// it last; replaced when another one applies the grid.
class GridBinding final : public QObject
{
public:
    GridBinding(QObject *grid, GridSettings *owner) : QObject(grid), owner(owner) { setObjectName(QStringLiteral("kvGridBinding")); }
    QPointer<GridSettings> owner;
};

}

void GridSettings::bindGrid(grid::DataGrid &g)
{
    auto *binding = static_cast<GridBinding *>(g.findChild<QObject *>(QStringLiteral("kvGridBinding"), Qt::FindDirectChildrenOnly));
    // A grid already bound to this object keeps its connections, which avoids duplicate handlers.
    if (binding && binding->owner == this)
        return;
    // Deleting the old binding drops its connections, because it is their context object.
    delete binding;
    binding = new GridBinding(&g, this);
    // The QPointer guards the lambdas in case this object dies before the grid does.
    QPointer<GridSettings> self(this);
    connect(&g, &grid::DataGrid::indicatorTitlePressed, binding, [self, &g](const QPoint &pos) {
        if (self)
            self->ShowGridMenu(&g, pos);
    });
    connect(&g, &grid::DataGrid::titleClicked, binding, [self, &g](int column) {
        if (self)
            self->SortByTitle(&g, column);
    });
}

void GridSettings::fillMenu(QMenu *menu, grid::DataGrid &g)
{
    // Removes the old items, and QMenu deletes those it owns that are not shown elsewhere.
    menu->clear();
    for (int i = 0; i < g.columnCount(); ++i) {
        const QString caption = g.column(i).leafTitle();
        QAction *item = menu->addAction(escapeMnemonic(caption));
        // The data keeps the unescaped caption for matching against column titles.
        item->setData(caption);
        item->setCheckable(true);
        item->setProperty(kMenuItemProperty, true);
        item->setProperty(kColumnItemProperty, true);
        connect(item, &QAction::triggered, this, [this, item] { ToggleColumnVisible(item); });
    }
    menu->addSeparator()->setProperty(kMenuItemProperty, true);
    auto add = [&](const QString &text, const char *name, void (GridSettings::*handler)(QAction *)) {
        QAction *item = menu->addAction(text);
        item->setObjectName(QString::fromLatin1(name));
        item->setProperty(kMenuItemProperty, true);
        connect(item, &QAction::triggered, this, [this, item, handler] { (this->*handler)(item); });
        return item;
    };
    add(QStringLiteral("Настройка таблицы"), "miGridEditor", &GridSettings::OpenGridEditor);
    add(QStringLiteral("Автоподбор ширины колонок"), "miAutoFitColumns", &GridSettings::AutoFitColumns);
    QAction *twoLines = add(QStringLiteral("Двойная высота строк"), "miDoubleRowHeight", &GridSettings::ToggleDoubleRowHeight);
    twoLines->setCheckable(true);
    const int fontSize = grid::fontPointSize(g.gridFont());
    // The item is checked when the setting exceeds the font size: with font 10, a setting of 22 is
    // checked and 4 is not. A stray value of 15 is checked and normalised to 22 below.
    twoLines->setChecked(fontSize < g.rowHeightSetting());
    g.setRowHeightSetting(grid::rowHeightSettingFor(fontSize, twoLines->isChecked()));
    g.setRowLines(1);
}

void GridSettings::ShowGridMenu(grid::DataGrid *g, const QPoint &pos)
{
    QMenu *menu = g ? g->settingsMenu() : nullptr;
    if (!menu)
        return;
    // Syncs the check marks before the popup; for a caption "Price", both "Price" and "Sale|Price"
    // match, and the last matching column decides the mark.
    for (QAction *item : menu->actions()) {
        if (!item->property(kColumnItemProperty).toBool())
            continue;
        const QString caption = item->data().toString();
        for (int i = 0; i < g->columnCount(); ++i) {
            if (captionNamesTitle(caption, g->column(i).title))
                item->setChecked(g->isColumnVisible(i));
        }
    }
    menu->popup(g->mapToGlobal(pos));
}

void GridSettings::ToggleColumnVisible(QAction *item)
{
    QMenu *menu = menuOfItem(item);
    grid::DataGrid *g = gridOfMenu(menu);
    if (!g)
        return;
    const QString caption = item->data().toString();
    for (int i = 0; i < g->columnCount(); ++i) {
        if (captionNamesTitle(caption, g->column(i).title))
            g->setColumnVisible(i, !g->isColumnVisible(i));
    }
    if (QWidget *form = formOfMenu(menu)) {
        // A resize event with an unchanged size makes the form lay itself out again after columns
        // show or hide.
        QResizeEvent resize(form->size(), form->size());
        QApplication::sendEvent(form, &resize);
    }
}

void GridSettings::OpenGridEditor(QAction *item)
{
    QMenu *menu = menuOfItem(item);
    grid::DataGrid *g = gridOfMenu(menu);
    if (!g)
        return;
    // A set editorOpener takes precedence over frmEditTableProperties.
    if (editorOpener)
        editorOpener(menu, g);
    else if (frmEditTableProperties)
        frmEditTableProperties->OpenGridEditor(menu, g);
}

void GridSettings::AutoFitColumns(QAction *item)
{
    grid::DataGrid *g = gridOfMenu(menuOfItem(item));
    if (!g || !g->model())
        return;
    QList<int> widths;
    // Widths are shared in proportion to the grid width. Widths 20 and 30 give a total of 60, so a
    // 600-pixel grid gets 200 and 300. A column with an unknown field stops the fit before any
    // width changes.
    int total = 10;
    for (int i = 0; i < g->columnCount(); ++i) {
        const int field = grid::findField(g->model(), g->column(i).fieldName);
        if (field < 0)
            return;
        widths << grid::fieldInfo(g->model(), field).displayWidth;
        total += widths.last();
    }
    // The 64-bit width keeps the product of width and grid width from overflowing.
    const qint64 gridWidth = g->width();
    for (int i = 0; i < widths.size(); ++i)
        g->setColumnWidth(i, int(widths[i] * gridWidth / total));
}

void GridSettings::ToggleDoubleRowHeight(QAction *item)
{
    grid::DataGrid *g = gridOfMenu(menuOfItem(item));
    if (!g)
        return;
    // Reads the checked state after the trigger has toggled it.
    g->setRowHeightSetting(grid::rowHeightSettingFor(grid::fontPointSize(g->gridFont()), item->isChecked()));
}

void GridSettings::SortByTitle(grid::DataGrid *g, int column)
{
    if (g)
        g->sortByColumn(column);
}
