#include "platform/ui/MenuButton.h"

#include <QMenu>
#include <QStyle>
#include <gtest/gtest.h>

// The button leaves room for the menu's arrow beside its caption, and only
// when it has a menu to open.
TEST(MenuButton, RoomForTheArrowOnlyWithAMenu)
{
    QMenu menu;
    QToolButton plain;
    plain.setText(QStringLiteral("Печать"));
    ui::MenuButton button;
    button.setText(plain.text());
    EXPECT_EQ(button.popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(button.sizeHint(), plain.sizeHint());

    button.setMenu(&menu);
    plain.setMenu(&menu);
    plain.setPopupMode(QToolButton::InstantPopup);
    const int arrow = button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &button);
    ASSERT_GT(arrow, 0);
    EXPECT_EQ(button.sizeHint().width(), plain.sizeHint().width() + arrow);
    EXPECT_EQ(button.minimumSizeHint().width(), button.sizeHint().width());

    // A longer caption set later (a chosen payment type) still gets the room.
    button.setText(QStringLiteral("Выберите тип списания"));
    plain.setText(button.text());
    EXPECT_EQ(button.sizeHint().width(), plain.sizeHint().width() + arrow);
}
