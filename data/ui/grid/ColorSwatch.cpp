/*
 * Shows a colour as a fixed-size button painted through a style sheet. A click runs the colour
 * dialog, and only on OK does it store the converted value and emit colorChosen.
 */
#include "data/ui/grid/ColorSwatch.h"

#include <QColorDialog>

#include "platform/grid/WinColor.h"
#include "platform/ui/DialogRunner.h"

ColorSwatch::ColorSwatch(QWidget *parent) : QPushButton(parent)
{
    setFixedSize(48, 22);
    connect(this, &QPushButton::clicked, this, &ColorSwatch::chooseColor);
    // Starting from 0 gives the button a style before any caller sets a colour.
    setWinColor(0);
}

void ColorSwatch::setWinColor(int winColor)
{
    winColor_ = winColor;
    const QColor c = grid::colorFromWin(winColor, palette());
    setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(c.name()));
}

void ColorSwatch::chooseColor()
{
    QColorDialog dialog(grid::colorFromWin(winColor_, palette()), this);
    dialog.setObjectName(QStringLiteral("dlgColor"));
    // A cancelled dialog leaves the colour unchanged and emits nothing.
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    setWinColor(grid::winFromColor(dialog.currentColor()));
    emit colorChosen(winColor_);
}
