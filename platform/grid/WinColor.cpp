/*
 * Converts between stored Windows colour values and Qt colours. System colours resolve through a
 * palette role chosen by their index, plain values unpack as 0x00BBGGRR, and the two special
 * values give an invalid colour.
 */
#include "platform/grid/WinColor.h"

namespace grid {

namespace {
// Windows GetSysColor indices mapped to the nearest palette role.
QPalette::ColorRole roleOfIndex(int index)
{
    // Any index not listed falls back to Base.
    switch (index) {
    case 4: return QPalette::Window;          // menu
    case 5: return QPalette::Base;            // window
    case 6: return QPalette::Shadow;          // window frame
    case 7: return QPalette::WindowText;      // menu text
    case 8: return QPalette::Text;            // window text
    case 9: return QPalette::HighlightedText; // caption text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;          // button face
    case 16: return QPalette::Mid;             // button shadow
    case 17: return QPalette::PlaceholderText; // grey text
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;    // button highlight
    case 21: return QPalette::Shadow;   // 3D dark shadow
    case 22: return QPalette::Midlight; // 3D light
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::Base;
    }
}
}

bool isSystemColor(int winColor) { return winColor < 0; }

// Only the low byte carries the index; the high bit just marks the value as a system colour.
QPalette::ColorRole systemColorRole(int winColor) { return roleOfIndex(winColor & 0xFF); }

QColor colorFromWin(int winColor, const QPalette &palette)
{
    if (isSystemColor(winColor))
        return palette.color(systemColorRole(winColor));
    // Both special values carry no colour of their own, so the caller's default applies.
    if (winColor == kWinColorNone || winColor == kWinColorDefault)
        return {};
    const unsigned v = static_cast<unsigned>(winColor);
    // Red is the low byte: 0x0000FF gives (255, 0, 0) and 0xFF0000 gives (0, 0, 255).
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int winFromColor(const QColor &color)
{
    // An invalid colour is stored as kWinColorDefault, so kWinColorNone does not survive a round
    // trip.
    if (!color.isValid())
        return kWinColorDefault;
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

}
