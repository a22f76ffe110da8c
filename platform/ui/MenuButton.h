#pragma once
#include <QToolButton>

namespace ui {

// A tool button whose menu opens at a click, with room beside its caption for
// the menu's arrow: the style draws that arrow inside the button's corner, over
// the caption of a button sized to its text alone.
class MenuButton : public QToolButton
{
public:
    explicit MenuButton(QWidget *parent = nullptr);

    // The minimum size follows it (a tool button's minimum is its size hint).
    QSize sizeHint() const override;
};

}
