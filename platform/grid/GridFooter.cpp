/*
 * Paints the footer row under the grid, with one cell per visible column at the same position and
 * width as its title. The constructor repaints on sum changes, model reset, section resize or
 * move, header geometry changes and horizontal scrolling, so the row stays aligned on its own.
 * Each column's footer setting supplies its text, and sums are formatted with the column's display
 * format.
 */
#include "platform/grid/GridFooter.h"

#include <QPainter>
#include <QScrollBar>

#include "platform/grid/DisplayFormat.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

namespace grid {

GridFooter::GridFooter(GridView *view, GridModel *model, QWidget *parent) : QWidget(parent), view_(view), model_(model)
{
    setObjectName(QStringLiteral("gridFooter"));
    auto repaint = [this] { update(); };
    connect(model_, &GridModel::sumsChanged, this, repaint);
    connect(model_, &QAbstractItemModel::modelReset, this, repaint);
    connect(view_->titles(), &QHeaderView::sectionResized, this, repaint);
    connect(view_->titles(), &QHeaderView::sectionMoved, this, repaint);
    connect(view_->titles(), &QHeaderView::geometriesChanged, this, repaint);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize GridFooter::sizeHint() const { return {100, rowHeight_}; }

void GridFooter::setRowHeight(int height)
{
    rowHeight_ = height;
    setFixedHeight(height);
    updateGeometry();
}

QString GridFooter::text(int column) const
{
    // Columns beyond the grid's column list show nothing.
    if (column < 0 || column >= model_->columns().size())
        return {};
    const Column &col = model_->columns()[column];
    switch (col.footer.kind) {
    case FooterKind::Sum: return formatValue(model_->columnSum(column), col.displayFormat);
    case FooterKind::Text: return col.footer.text;
    case FooterKind::None: break;
    }
    return {};
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    // Gives the view viewport's origin in this widget's coordinates, assuming both share a parent.
    // Clipping to the viewport width keeps scrolled-out cells from painting outside the data area.
    const QPoint origin = view_->viewport()->mapTo(parentWidget(), QPoint(0, 0)) - pos();
    p.setClipRect(QRect(origin.x(), 0, view_->viewport()->width(), height()));
    GridHeader *titles = view_->titles();
    p.setPen(palette().color(QPalette::Mid));
    for (int c = 0; c < titles->count(); ++c) {
        if (titles->isSectionHidden(c))
            continue;
        const QRect cell(origin.x() + titles->sectionViewportPosition(c), 0, titles->sectionSize(c), height());
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        const QString t = text(c);
        if (t.isEmpty())
            continue;
        const Column &col = model_->columns()[c];
        p.setFont(col.font.value_or(view_->font()));
        p.setPen(palette().color(QPalette::ButtonText));
        // Sums are right-aligned like numbers and fixed texts left-aligned, both inset 3 pixels.
        const Qt::Alignment align = col.footer.kind == FooterKind::Sum ? Qt::AlignRight : Qt::AlignLeft;
        p.drawText(cell.adjusted(3, 0, -3, 0), align | Qt::AlignVCenter, t);
    }
}

}
