/*
 * Draws multi-level column titles. A title's display text is split on '|' into levels: the last is
 * the column's own leaf, and the ones before it are group cells shared with neighbours whose
 * leading levels match. spanAt finds how far a group cell stretches, cellRect turns a section and
 * level into a rectangle, and paintEvent draws each visible column's levels through paintCell.
 * Leaves marked by VerticalTitleRole are drawn rotated and make the header taller.
 */
#include "platform/grid/GridHeader.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyleOptionHeader>

#include "platform/grid/GridModel.h"

namespace grid {

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

QStringList GridHeader::levels(int section) const
{
    if (!model())
        return {};
    return model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString().split('|');
}

bool GridHeader::isVertical(int section) const { return model() && model()->headerData(section, Qt::Horizontal, VerticalTitleRole).toBool(); }

int GridHeader::levelHeight() const { return fontMetrics().height() + 6; }

int GridHeader::leafHeight(int section) const
{
    if (!isVertical(section))
        return levelHeight();
    // A vertical leaf needs the text width as its height, plus 10 pixels of margin.
    return fontMetrics().horizontalAdvance(levels(section).constLast()) + 10;
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    int height = levelHeight();
    for (int s = 0; s < count(); ++s) {
        if (isSectionHidden(s))
            continue;
        // With a 14-pixel font line a level is 20 pixels high, so a three-level title needs 2 × 20
        // + 20 = 60 pixels. The tallest visible column sets the height.
        height = qMax(height, int(levels(s).size() - 1) * levelHeight() + leafHeight(s));
    }
    size.setHeight(height);
    return size;
}

// Returns visual indices. A neighbour joins the span only if it is visible, has a group cell at
// this level and matches every level up to it. Hidden columns are stepped over, so "A|x", a hidden
// column and "A|y" still share one "A" cell. The caller must pass a level below the leaf.
std::pair<int, int> GridHeader::spanAt(int visual, int level) const
{
    const QStringList own = levels(logicalIndex(visual));
    auto shares = [&](int other) {
        const int logical = logicalIndex(other);
        if (logical < 0 || isSectionHidden(logical))
            return false;
        const QStringList l = levels(logical);
        if (l.size() <= level + 1)
            return false;
        for (int k = 0; k <= level; ++k) {
            if (l[k] != own[k])
                return false;
        }
        return true;
    };
    int first = visual, last = visual;
    for (int v = visual - 1; v >= 0; --v) {
        if (isSectionHidden(logicalIndex(v)))
            continue;
        if (!shares(v))
            break;
        first = v;
    }
    for (int v = visual + 1; v < count(); ++v) {
        if (isSectionHidden(logicalIndex(v)))
            continue;
        if (!shares(v))
            break;
        last = v;
    }
    return {first, last};
}

QRect GridHeader::cellRect(int section, int level) const
{
    const QStringList l = levels(section);
    const int lh = levelHeight();
    const int x = sectionViewportPosition(section);
    // The leaf runs from below its own group levels to the bottom, so a column with fewer levels
    // gets a taller leaf.
    if (level >= l.size() - 1)
        return QRect(x, (int(l.size()) - 1) * lh, sectionSize(section), viewport()->height() - (int(l.size()) - 1) * lh);
    const auto [first, last] = spanAt(visualIndex(section), level);
    const int x0 = sectionViewportPosition(logicalIndex(first));
    const int x1 = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    return QRect(x0, level * lh, x1 - x0, lh);
}

void GridHeader::paintCell(QPainter &p, const QRect &rect, const QString &text, int section, bool vertical) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = section;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
    p.save();
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(font());
    if (vertical) {
        // Rotating by −90 around the bottom-left corner makes the text read upward, with the
        // rectangle's height as the line length.
        p.translate(rect.left(), rect.bottom());
        p.rotate(-90);
        const QRect turned(4, 0, rect.height() - 8, rect.width());
        p.drawText(turned, Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
        const QRect inner = rect.adjusted(2, 0, -2, 0);
        // Eliding to three times the width lets the wrapped text use about three lines before it
        // is cut.
        p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, fontMetrics().elidedText(text, Qt::ElideRight, inner.width() * 3));
    }
    p.restore();
}

void GridHeader::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const QRect area = event->rect();
    for (int visual = 0; visual < count(); ++visual) {
        const int section = logicalIndex(visual);
        if (isSectionHidden(section))
            continue;
        const int x = sectionViewportPosition(section);
        if (x > area.right() || x + sectionSize(section) < area.left())
            continue;
        const QStringList l = levels(section);
        for (int level = 0; level < l.size(); ++level) {
            const bool leaf = level == l.size() - 1;
            if (!leaf) {
                // A shared cell is drawn by the first visible column it spans,
                // or by the first one in view.
                const auto [first, last] = spanAt(visual, level);
                Q_UNUSED(last);
                if (first != visual && sectionViewportPosition(logicalIndex(first)) + sectionSize(logicalIndex(first)) > area.left())
                    continue;
            }
            paintCell(p, cellRect(section, level), l[level], section, leaf && isVertical(section));
        }
    }
}

}
