/*
 * Sets up a table view with the multi-level title header on top and the row indicator on the left,
 * and overlays a tool button on the top-left corner above the indicator. Presses on that button
 * are reported through indicatorTitlePressed, its geometry follows the header sizes on every
 * layout pass, and the indicator follows the current index.
 */
#include "platform/grid/GridView.h"

#include <QMouseEvent>

#include "platform/grid/GridHeader.h"
#include "platform/grid/IndicatorColumn.h"

namespace grid {

GridView::GridView(QWidget *parent)
    : QTableView(parent), titles_(new GridHeader(this)), indicator_(new IndicatorColumn(this)), indicatorTitle_(new QToolButton(this))
{
    setHorizontalHeader(titles_);
    setVerticalHeader(indicator_);
    // The built-in corner button is disabled because indicatorTitle_ covers that corner.
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    indicatorTitle_->setObjectName(QStringLiteral("indicatorTitle"));
    indicatorTitle_->setArrowType(Qt::DownArrow);
    indicatorTitle_->setAutoRaise(false);
    indicatorTitle_->setFocusPolicy(Qt::NoFocus);
    indicatorTitle_->installEventFilter(this);
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    // The press is consumed so the button never handles it itself, and the position is mapped into
    // the view's coordinates.
    if (watched == indicatorTitle_ && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        emit indicatorTitlePressed(indicatorTitle_->mapTo(this, mouse->position().toPoint()));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void GridView::commitPendingEdit()
{
    // Outside editing there is nothing to write; the editor is looked up at the current index.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    const int fw = frameWidth();
    // The button spans the indicator's width and the title header's height, inset by the frame,
    // and is raised above the headers; it is shown only while the indicator is.
    indicatorTitle_->setGeometry(fw, fw, indicator_->width(), titles_->height());
    indicatorTitle_->raise();
    indicatorTitle_->setVisible(indicator_->isVisible());
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // An invalid current index clears the marker.
    indicator_->setCurrentRow(current.isValid() ? current.row() : -1);
}

}
