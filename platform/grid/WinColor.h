#pragma once
#include <QColor>
#include <QPalette>

namespace grid {

// Colours are kept as Windows colour values: 0x00BBGGRR for plain colours,
// negative values (high bit set) for system colours by index.
constexpr int kWinColorNone = 0x1FFFFFFF;
constexpr int kWinColorDefault = 0x20000000;

bool isSystemColor(int winColor);
// The palette role a system colour stands for (Base for unknown indices).
QPalette::ColorRole systemColorRole(int winColor);
// The colour to paint; system colours are taken from the palette.
QColor colorFromWin(int winColor, const QPalette &palette);
// A plain colour as a Windows value (alpha is dropped).
int winFromColor(const QColor &color);

}
