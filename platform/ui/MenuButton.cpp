/*
 * Widens the tool button's size hint by the style's menu indicator width when a menu opens at a
 * click.
 */
#include "platform/ui/MenuButton.h"

#include <QStyle>

namespace ui {

MenuButton::MenuButton(QWidget *parent) : QToolButton(parent) { setPopupMode(QToolButton::InstantPopup); }

QSize MenuButton::sizeHint() const
{
    QSize size = QToolButton::sizeHint();
    if (menu() && popupMode() == QToolButton::InstantPopup)
        size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this);
    return size;
}

}
