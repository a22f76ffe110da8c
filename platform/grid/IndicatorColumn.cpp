/*
 * Draws a fixed-width vertical header whose sections are plain button-coloured cells, with a small
 * arrow in the current row's section. setCurrentRow repaints only the old and the new section.
 */
#include "platform/grid/IndicatorColumn.h"

#include <QPainter>
#include <QPolygon>

namespace grid {

IndicatorColumn::IndicatorColumn(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    // Sections cannot be resized or clicked, and the width is pinned to kWidth, which sizeHint
    // also reports.
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(1);
    setSectionsClickable(false);
    setHighlightSections(false);
    setFixedWidth(kWidth);
}

void IndicatorColumn::setCurrentRow(int row)
{
    // Setting the same row again causes no repaint; -1 means no current row.
    if (row == currentRow_)
        return;
    const int old = currentRow_;
    currentRow_ = row;
    if (old >= 0)
        updateSection(old);
    if (row >= 0)
        updateSection(row);
}

void IndicatorColumn::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (logicalIndex == currentRow_) {
        const int cy = rect.center().y();
        // With kWidth 14, cx is left + 6, and the right-pointing arrow spans x from cx - 2 to cx +
        // 2 and 4 pixels above and below the centre line.
        const int cx = rect.left() + rect.width() / 2 - 1;
        QPolygon arrow;
        arrow << QPoint(cx - 2, cy - 4) << QPoint(cx + 2, cy) << QPoint(cx - 2, cy + 4);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(palette().color(QPalette::ButtonText));
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(arrow);
    }
    painter->restore();
}

}
