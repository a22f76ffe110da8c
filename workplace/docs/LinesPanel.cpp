/*
 * Lets the lower pane of a splitter, a tab panel holding a lines grid, fold down to its tab bar
 * and open again at a remembered height. That height is kept in the splitter's "Tag" property. The
 * panel folds when its tab is closed or when it is dragged down to the tab bar's height or less. A
 * left click on the panel or its tab bar while folded opens it, and a drag to a larger height
 * records that height.
 */
#include "workplace/docs/LinesPanel.h"

#include "platform/ui/HandlerGuard.h"

#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr int kDefaultHeight = 250;

}

LinesPanel::LinesPanel(QSplitter *splitter, QTabWidget *panel, QWidget *lines) : QObject(panel), splitter_(splitter), panel_(panel), lines_(lines)
{
    panel_->setTabsClosable(true);
    splitter_->setChildrenCollapsible(false);
    // On resize the upper pane takes the change and the panel keeps its height.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    splitter_->setProperty("Tag", kDefaultHeight);
    // The panel's stack keeps the grid's minimum size even while it is hidden.
    lines_->setMinimumSize(1, 1);
    panel_->installEventFilter(this);
    panel_->tabBar()->installEventFilter(this);
    connect(panel_, &QTabWidget::tabCloseRequested, this, ui::guard([this] { collapse(); }));
    connect(splitter_, &QSplitter::splitterMoved, this, ui::guard([this] { splitterMoved(); }));
    // The panel starts folded.
    collapse();
}

int LinesPanel::rememberedHeight() const { return splitter_->property("Tag").toInt(); }

// Zero or a negative height falls back to 250.
void LinesPanel::setRememberedHeight(int height) { splitter_->setProperty("Tag", height > 0 ? height : kDefaultHeight); }

int LinesPanel::collapsedHeight() const { return panel_->tabBar()->sizeHint().height(); }

void LinesPanel::setCloseShown(bool shown)
{
    // Only the first tab's close button is handled; nothing happens when it has none.
    if (QWidget *button = panel_->tabBar()->tabButton(0, QTabBar::RightSide))
        button->setVisible(shown);
}

void LinesPanel::setPanelHeight(int height)
{
    // total is at least height + 1, so the upper pane keeps at least one pixel: a 100-pixel
    // splitter asked for 250 gets sizes {1, 250}.
    const int total = std::max(splitter_->height(), height + 1);
    splitter_->setSizes({std::max(1, total - height), height});
}

void LinesPanel::collapse()
{
    // Without its grid the panel shrinks to its tab.
    collapsed_ = true;
    lines_->hide();
    setCloseShown(false);
    setPanelHeight(collapsedHeight());
}

void LinesPanel::expand()
{
    collapsed_ = false;
    lines_->show();
    setCloseShown(true);
    setPanelHeight(std::max(rememberedHeight(), collapsedHeight()));
}

void LinesPanel::splitterMoved()
{
    const QList<int> sizes = splitter_->sizes();
    const int height = sizes.size() > 1 ? sizes.at(1) : 0;
    // Folding by drag leaves the remembered height untouched, so the next expand returns to the
    // last larger height.
    if (height <= collapsedHeight()) {
        if (!collapsed_)
            collapse();
        return;
    }
    collapsed_ = false;
    lines_->show();
    setCloseShown(true);
    setRememberedHeight(height);
}

bool LinesPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release while folded opens the panel; the event is passed on in every
    // case.
    if ((watched == panel_ || watched == panel_->tabBar()) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && collapsed_) {
        ui::guarded([this] { expand(); });
    }
    return QObject::eventFilter(watched, event);
}
