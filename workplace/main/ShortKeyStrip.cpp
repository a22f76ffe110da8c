/*
 * A plain, non-expanding tab bar whose cells take widths that are given to it. The main window
 * uses it to line hot-key names up under its tabs.
 */
#include "workplace/main/ShortKeyStrip.h"

TShortKeyStrip::TShortKeyStrip(QWidget *parent) : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
}

void TShortKeyStrip::setCellWidths(const QList<int> &widths)
{
    // Equal widths leave the cells alone. This avoids a relayout at every resize event that
    // changes nothing.
    if (widths == widths_)
        return;
    widths_ = widths;
    // A tab change of the same count makes the bar lay its cells out again.
    for (int i = 0; i < count(); ++i)
        setTabText(i, tabText(i));
    updateGeometry();
    update();
}

QSize TShortKeyStrip::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    // Missing or non-positive widths keep Qt's own hint. For example, widths {100, 0} fix only the
    // first cell.
    if (index >= 0 && index < widths_.size() && widths_[index] > 0)
        size.setWidth(widths_[index]);
    return size;
}

// Without elision or scroll buttons, cells never shrink below the given widths.
QSize TShortKeyStrip::minimumTabSizeHint(int index) const { return tabSizeHint(index); }
