#pragma once
#include <QAbstractItemModel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include "platform/grid/Column.h"

namespace grid {

class GridDelegate;
class GridFooter;
class GridHeader;
class GridModel;
class GridView;

// The data grid of the list screens, over any table model: the screen
// declares its columns (bound to the model's fields by name), the grid shows
// them with multi-level titles, a footer row, check boxes and cell buttons.
// The top-left title cell reports presses (for the settings menu) and a click
// on a title reports the column (for sorting).
class DataGrid final : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;
    GridModel *gridModel() const { return model_; }
    GridView *view() const { return view_; }
    GridHeader *titles() const;
    GridFooter *footer() const { return footer_; }

    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const { return columns_; }
    int columnCount() const { return int(columns_.size()); }
    const Column &column(int index) const { return columns_[index]; }
    void setColumnVisible(int index, bool visible);
    bool isColumnVisible(int index) const { return columns_[index].visible; }
    void setColumnWidth(int index, int width);
    int columnWidth(int index) const { return columns_[index].width; }
    int columnOfField(const QString &fieldName) const;

    void setGridFont(const QFont &font);
    QFont gridFont() const { return font_; }
    void setTitleFont(const QFont &font);
    QFont titleFont() const;
    // Colours as Windows colour values.
    void setFontColor(int winColor);
    int fontColor() const { return fontColor_; }
    void setEvenRowColor(int winColor);
    int evenRowColor() const { return evenRowColor_; }
    void setOddRowColor(int winColor);
    int oddRowColor() const { return oddRowColor_; }

    // Row height in pixels = row lines × text line height + the row-height setting.
    void setRowHeightSetting(int pixels);
    int rowHeightSetting() const { return rowHeightSetting_; }
    void setRowLines(int lines);
    int rowLines() const { return rowLines_; }
    int rowPixelHeight() const;

    void setSettingsMenu(QMenu *menu) { menu_ = menu; }
    QMenu *settingsMenu() const { return menu_; }

    // Sorts the rows ascending by a column's field; the order is not kept
    // when rows come or go.
    bool sortByColumn(int column);

    int rowCount() const;
    int currentRow() const;
    void setCurrentRow(int row);
    int currentSourceRow() const;
    // Width the columns share: the data area without the indicator column.
    int dataWidth() const;

signals:
    void indicatorTitlePressed(const QPoint &pos); // in grid coordinates
    void titleClicked(int column);
    void cellButtonClicked(int row, int column, int button);
    void currentRowChanged(int row);

private:
    void applyColumnsToView();
    void applyRowHeight();
    void applyColors();
    void syncScrollBar();
    void onSectionMoved();
    void onButtonClicked(const QModelIndex &index, int button);

    GridModel *model_;
    GridView *view_;
    GridDelegate *delegate_;
    GridFooter *footer_;
    QScrollBar *hbar_;
    QList<Column> columns_;
    QFont font_;
    int fontColor_ = 0;
    int evenRowColor_ = 13488336;
    int oddRowColor_ = 16777215;
    int rowHeightSetting_ = 4;
    int rowLines_ = 1;
    QPointer<QMenu> menu_;
    bool applying_ = false;
};

}
