#pragma once
#include <QPushButton>

// A colour field of the grid editor: shows a Windows colour value; a left
// click offers the colour dialog and reports the new colour on OK.
class ColorSwatch final : public QPushButton
{
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget *parent = nullptr);
    void setWinColor(int winColor);
    int winColor() const { return winColor_; }

signals:
    void colorChosen(int winColor);

private:
    void chooseColor();
    int winColor_ = 0;
};
