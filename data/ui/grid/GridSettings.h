#pragma once
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

#include "data/grid/GridLayoutXML.h"
#include "platform/grid/DataGrid.h"

// The layout operations every managed grid shares: conversion to and from
// GridLayoutXML, the settings menu on the indicator title cell, column
// visibility, auto-fit, double row height and sorting by a title click.
// One object serves all screens; it remembers the grid last converted or
// applied and the last layout text.
class GridSettings final : public QObject
{
    Q_OBJECT
public:
    explicit GridSettings(QObject *parent = nullptr);

    // The grid's current layout as GridLayoutXML; the grid (when given)
    // becomes the current grid, the text the last layout text.
    QString GridSettingsToXML(grid::DataGrid *grid = nullptr, QStringList *lines = nullptr);

    // Rebuilds the grid from a layout (std::nullopt: from its own current
    // layout) and makes `menu` its settings menu. A layout that is not
    // well-formed counts as none.
    void ApplyGridSettings(QMenu *menu, const std::optional<QStringList> &layout, grid::DataGrid *grid = nullptr);
    void ApplyGridSettings(QMenu *menu, const QString &layoutText, grid::DataGrid *grid = nullptr);

    // Menu handlers and grid events.
    void ShowGridMenu(grid::DataGrid *grid, const QPoint &pos);
    void ToggleColumnVisible(QAction *item);
    void OpenGridEditor(QAction *item);
    void AutoFitColumns(QAction *item);
    void ToggleDoubleRowHeight(QAction *item);
    void SortByTitle(grid::DataGrid *grid, int column);

    grid::DataGrid *currentGrid() const { return current_; }
    QString lastLayoutText() const { return lastLayout_; }

    // The form a settings menu belongs to: its parent widget.
    static QWidget *formOfMenu(const QMenu *menu);
    // The grid on the menu's form whose settings menu it is.
    static grid::DataGrid *gridOfMenu(const QMenu *menu);
    static QMenu *menuOfItem(const QAction *item);
    // True for the items this class puts into settings menus.
    static bool isMenuItem(const QAction *action);

    // Runs the editor dialog for a grid (set by the editor form); when unset,
    // the program's frmEditTableProperties edits it.
    std::function<void(QMenu *menu, grid::DataGrid *grid)> editorOpener;

private:
    void fillMenu(QMenu *menu, grid::DataGrid &grid);
    void bindGrid(grid::DataGrid &grid);

    QPointer<grid::DataGrid> current_;
    QString lastLayout_;
};
