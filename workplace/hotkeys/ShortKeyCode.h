#pragma once
#include <QString>
#include <Qt>

class QKeyEvent;

// Hot keys are stored the Windows way: the virtual-key code of the key, plus
// 0x4000 with Ctrl and 0x8000 with Alt. Shift is not part of the code.
namespace hotkeys {

inline constexpr int kCtrlFlag = 0x4000;
inline constexpr int kAltFlag = 0x8000;
inline constexpr int kKeyMask = 0x3FFF;
// What NAME_KEY holds.
inline constexpr int kMaxKeyTextLength = 10;

// The virtual-key code of a pressed key, 0 when it has none. Letters, digits and
// punctuation are taken by their position on the keyboard (so Ctrl+I is Ctrl+I
// under a Russian layout); the other keys by table.
int virtualKeyOf(const QKeyEvent &event);

// The virtual-key code of a Qt key without a physical position to go by.
int virtualKeyOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers);

// True for Shift, Ctrl, Alt and the like pressed alone.
bool isModifierKey(int qtKey);

// The stored code of a key press: virtual key + Ctrl/Alt flags; 0 when the key
// has no virtual-key code.
int shortKeyCode(const QKeyEvent &event);
int shortKeyCode(int virtualKey, Qt::KeyboardModifiers modifiers);

// Display text of a code: "Ctrl+", then "Alt+", then the digit or letter, or
// "F1".."F12"; any other key adds nothing.
QString shortKeyText(int code);

}
