/*
 * A widget that stacks a GridView, a footer and its own horizontal scroll bar around a GridModel
 * that wraps the caller's source model. columns_ is the authoritative column list: user resizes
 * and moves are written back into it, and applyColumnsToView pushes widths and visibility out to
 * the header. applying_ is set while this code changes the header itself, so those header signals
 * are not written back. The view's own horizontal bar is turned off and mirrored by hbar_, which
 * places the footer between the rows and the scroll bar.
 */
#include "platform/grid/DataGrid.h"

#include <QVBoxLayout>

#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/IndicatorColumn.h"

namespace grid {

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), model_(new GridModel(this)), view_(new GridView(this)), delegate_(new GridDelegate(model_, this)),
      footer_(new GridFooter(view_, model_, this)), hbar_(new QScrollBar(Qt::Horizontal, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(footer_);
    layout->addWidget(hbar_);
    view_->setObjectName(QStringLiteral("gridView"));
    hbar_->setObjectName(QStringLiteral("gridScrollBar"));
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { emit currentRowChanged(current.row()); });
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->titles()->setSectionsMovable(true);
    view_->titles()->setMinimumSectionSize(4);
    footer_->hide();
    hbar_->hide();

    // Values are synced both ways; setValue emits only when the value changes, so the pair does
    // not loop.
    QScrollBar *inner = view_->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, [this] { syncScrollBar(); });
    connect(inner, &QScrollBar::valueChanged, hbar_, &QScrollBar::setValue);
    connect(hbar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    connect(view_, &GridView::indicatorTitlePressed, this, [this](const QPoint &pos) { emit indicatorTitlePressed(view_->mapTo(this, pos)); });
    connect(view_->titles(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    // Stores user-resized widths in columns_. It ignores changes made by this class, zero sizes
    // from hiding, and sections beyond the declared columns.
    connect(view_->titles(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!applying_ && size > 0 && logical < columns_.size())
            columns_[logical].width = size;
    });
    // Deferred so the header finishes its own move before onSectionMoved rearranges sections
    // again.
    connect(view_->titles(), &QHeaderView::sectionMoved, this, [this] {
        if (!applying_)
            QMetaObject::invokeMethod(this, &DataGrid::onSectionMoved, Qt::QueuedConnection);
    });
    connect(delegate_, &GridDelegate::buttonClicked, this, &DataGrid::onButtonClicked);
    connect(view_->indicator(), &QHeaderView::sectionCountChanged, this, [this] { syncScrollBar(); });
    setFocusProxy(view_);
    // Font, colours and row height start from the widget's own defaults.
    setGridFont(font());
    applyColors();
    applyRowHeight();
}

void DataGrid::setModel(QAbstractItemModel *model)
{
    model_->setSourceModel(model);
    applyColumnsToView();
}

QAbstractItemModel *DataGrid::model() const { return model_->sourceModel(); }

GridHeader *DataGrid::titles() const { return view_->titles(); }

void DataGrid::setColumns(const QList<Column> &columns)
{
    // The current row is remembered because replacing the columns can reset the current index.
    const int row = currentRow();
    columns_ = columns;
    model_->setColumns(columns_);
    applyColumnsToView();
    if (row >= 0)
        setCurrentRow(row);
}

void DataGrid::applyColumnsToView()
{
    applying_ = true;
    GridHeader *h = view_->titles();
    for (int i = 0; i < columns_.size(); ++i) {
        h->resizeSection(i, columns_[i].width);
        h->setSectionHidden(i, !columns_[i].visible);
    }
    // The footer is shown only when at least one column declares a footer.
    bool anyFooter = false;
    for (const Column &c : std::as_const(columns_))
        anyFooter = anyFooter || c.footer.kind != FooterKind::None;
    footer_->setVisible(anyFooter);
    applying_ = false;
    view_->refreshGeometry();
    h->updateGeometry();
    footer_->update();
}

// Keeps logical index i equal to columns_[i]: the columns are reordered to the dragged visual
// order, the header is put back to identity order, and the new list is applied. Dragging A,B,C
// into C,A,B gives columns_ C,A,B with sections back at 0,1,2.
void DataGrid::onSectionMoved()
{
    GridHeader *h = view_->titles();
    QList<Column> ordered;
    for (int v = 0; v < h->count(); ++v)
        ordered << columns_[h->logicalIndex(v)];
    const int row = currentRow();
    applying_ = true;
    for (int v = 0; v < h->count(); ++v)
        h->moveSection(h->visualIndex(v), v);
    applying_ = false;
    setColumns(ordered);
    if (row >= 0)
        setCurrentRow(row);
}

void DataGrid::setColumnVisible(int index, bool visible)
{
    if (index < 0 || index >= columns_.size())
        return;
    columns_[index].visible = visible;
    applying_ = true;
    view_->titles()->setSectionHidden(index, !visible);
    // The stored width is pushed to the header again on showing.
    if (visible)
        view_->titles()->resizeSection(index, columns_[index].width);
    applying_ = false;
    view_->refreshGeometry();
    footer_->update();
}

void DataGrid::setColumnWidth(int index, int width)
{
    if (index < 0 || index >= columns_.size())
        return;
    columns_[index].width = width;
    // A hidden column only records the width; setColumnVisible applies it when the column is
    // shown.
    if (columns_[index].visible)
        view_->titles()->resizeSection(index, width);
}

// Matches case-insensitively and returns the first hit, or -1.
int DataGrid::columnOfField(const QString &fieldName) const
{
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void DataGrid::setGridFont(const QFont &font)
{
    font_ = font;
    view_->setFont(font);
    model_->setGridFont(font);
    applyRowHeight();
}

void DataGrid::setTitleFont(const QFont &font)
{
    view_->titles()->setFont(font);
    view_->refreshGeometry();
}

QFont DataGrid::titleFont() const { return view_->titles()->font(); }

void DataGrid::setFontColor(int winColor)
{
    fontColor_ = winColor;
    applyColors();
}

void DataGrid::setEvenRowColor(int winColor)
{
    evenRowColor_ = winColor;
    applyColors();
}

void DataGrid::setOddRowColor(int winColor)
{
    oddRowColor_ = winColor;
    applyColors();
}

void DataGrid::applyColors()
{
    const QPalette pal = palette();
    model_->setFontColor(colorFromWin(fontColor_, pal));
    model_->setRowColors(colorFromWin(oddRowColor_, pal), colorFromWin(evenRowColor_, pal));
}

void DataGrid::setRowHeightSetting(int pixels)
{
    rowHeightSetting_ = pixels;
    applyRowHeight();
}

void DataGrid::setRowLines(int lines)
{
    rowLines_ = lines;
    applyRowHeight();
}

// With no line count, the setting is a minimum and at least the font line plus 4: a 16 px line and
// setting 18 give 20. With lines, the setting is added padding: 2 lines of 16 plus 3 give 35.
int DataGrid::rowPixelHeight() const
{
    const int line = QFontMetrics(font_).height();
    if (rowLines_ <= 0)
        return qMax(rowHeightSetting_, line + 4);
    return rowLines_ * line + rowHeightSetting_;
}

void DataGrid::applyRowHeight()
{
    const int h = rowPixelHeight();
    // Rows take their height from the indicator's default section size, and the footer's row is
    // kept equal to it.
    view_->indicator()->setDefaultSectionSize(h);
    footer_->setRowHeight(h);
}

// Returns false when the model declines to sort; otherwise the row that was current, tracked by
// its source row, is scrolled into view at its new position.
bool DataGrid::sortByColumn(int column)
{
    const int sourceRow = currentSourceRow();
    if (!model_->sortByColumn(column))
        return false;
    if (sourceRow >= 0) {
        const int row = model_->rowOfSourceRow(sourceRow);
        view_->scrollTo(model_->index(row, qMax(0, view_->currentIndex().column())));
    }
    return true;
}

int DataGrid::rowCount() const { return model_->rowCount(); }

int DataGrid::currentRow() const { return view_->currentIndex().isValid() ? view_->currentIndex().row() : -1; }

void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    // Keeps the current column, or moves to the first visible one at or after it; when none is
    // visible, the original column is kept.
    int column = view_->currentIndex().isValid() ? view_->currentIndex().column() : 0;
    for (int c = column; c < columns_.size(); ++c) {
        if (columns_[c].visible) {
            column = c;
            break;
        }
    }
    view_->setCurrentIndex(model_->index(row, column));
}

int DataGrid::currentSourceRow() const { return model_->sourceRow(currentRow()); }

int DataGrid::dataWidth() const { return view_->viewport()->width(); }

void DataGrid::syncScrollBar()
{
    QScrollBar *inner = view_->horizontalScrollBar();
    hbar_->setRange(inner->minimum(), inner->maximum());
    hbar_->setPageStep(inner->pageStep());
    hbar_->setSingleStep(inner->singleStep());
    hbar_->setValue(inner->value());
    // The bar is shown only while there is something to scroll.
    hbar_->setVisible(inner->maximum() > inner->minimum());
}

void DataGrid::onButtonClicked(const QModelIndex &index, int button)
{
    // The cell becomes current before the signal, so handlers see it as the current row; the bound
    // action fires only while its QPointer is still set.
    view_->setCurrentIndex(index);
    emit cellButtonClicked(index.row(), index.column(), button);
    if (index.column() < columns_.size() && button < columns_[index.column()].buttons.size()) {
        if (QAction *action = columns_[index.column()].buttons[button].action)
            action->trigger();
    }
}

}
