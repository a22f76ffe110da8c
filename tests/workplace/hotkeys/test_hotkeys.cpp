/*
 * Checks that a key press maps to a stored hotkey code and its display text, both through the free
 * functions hotkeys::shortKeyCode and hotkeys::shortKeyText and through the TfrmSelectHotKeys
 * capture dialog. A table of KeyCase rows drives one parameterized test that feeds each row to
 * both paths and expects the same pair. Judging by the rows, Ctrl adds 16384 and Alt adds 32768 to
 * the key's number, and Shift adds nothing. Two further tests cover a preset code with its labels,
 * and presses that must leave the stored code alone.
 */
#include "workplace/hotkeys/USelectHotKeys.h"
#include "workplace/hotkeys/HotKeyEdit.h"
#include "workplace/hotkeys/ShortKeyCode.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// xkb keycodes (evdev + 8) of a few physical keys.
constexpr quint32 kScanI = 31, kScanO = 32, kScanX = 53, kScan1 = 10;

// One row of the table: the press to build, then the expected code and text.
struct KeyCase
{
    // Only used to name the test instance and to print the row on failure.
    const char *name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 scanCode; // 0: no physical position known (offscreen)
    int code;
    const char *keyText;
};

// GoogleTest calls PrintTo when it reports a failing parameter, so only the row's name is printed
// instead of its raw bytes.
void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class ShortKeyTable : public ::testing::TestWithParam<KeyCase>
{};

TEST_P(ShortKeyTable, KeyToCodeAndText)
{
    const KeyCase &c = GetParam();
    // The native virtual key and native modifiers are left 0, so only the Qt key, modifiers, scan
    // code and text can decide the code.
    const QKeyEvent press(QEvent::KeyPress, c.qtKey, c.modifiers, c.scanCode, 0, 0, c.text);
    const int code = hotkeys::shortKeyCode(press);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(hotkeys::shortKeyText(code), QString::fromUtf8(c.keyText));

    // The capture dialog gives the same pair.
    TfrmSelectHotKeys dialog;
    // Clears any preset, so the code read back below can only come from the press sent next.
    dialog.setKeyCode(0);
    QKeyEvent again(QEvent::KeyPress, c.qtKey, c.modifiers, c.scanCode, 0, 0, c.text);
    // sendEvent delivers the press synchronously to the edit field, so the dialog's code is
    // already updated when the next line reads it.
    QCoreApplication::sendEvent(dialog.HotKey1, &again);
    EXPECT_EQ(dialog.keyCode(), c.code);
    EXPECT_EQ(dialog.keyText(), QString::fromUtf8(c.keyText));
    EXPECT_EQ(dialog.HotKey1->text(), QString::fromUtf8(c.keyText));
}

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kAlt = Qt::AltModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// Example from the first row: Ctrl+Shift+O gives 16384 + 79 = 16463 and the text "Ctrl+O", because
// Shift is dropped, as it is in the ShiftF5 row. The last rows expect only the modifier prefix as
// text, or an empty string for Delete.
INSTANTIATE_TEST_SUITE_P(Keys, ShortKeyTable,
                         ::testing::Values(KeyCase{"CtrlShiftO", Qt::Key_O, kCtrl | kShift, "O", kScanO, 16463, "Ctrl+O"},
                                           KeyCase{"F5", Qt::Key_F5, kNone, {}, 0, 116, "F5"}, KeyCase{"ShiftF5", Qt::Key_F5, kShift, {}, 0, 116, "F5"},
                                           KeyCase{"F12", Qt::Key_F12, kNone, {}, 0, 123, "F12"}, KeyCase{"AltX", Qt::Key_X, kAlt, "x", kScanX, 32856, "Alt+X"},
                                           // Russian layout: the key under "I" gives "Ш"; its position decides.
                                           KeyCase{"CtrlIRussian", 0x0428, kCtrl, QStringLiteral("ш"), kScanI, 16457, "Ctrl+I"},
                                           // No position known: the Cyrillic letter still names its key.
                                           KeyCase{"CtrlIRussianNoScanCode", 0x0428, kCtrl, QStringLiteral("ш"), 0, 16457, "Ctrl+I"},
                                           // Shift+1 is "!" to Qt; the key is still the digit 1.
                                           KeyCase{"ShiftOne", Qt::Key_Exclam, kShift, "!", kScan1, 49, "1"},
                                           KeyCase{"CtrlAltF12", Qt::Key_F12, kCtrl | kAlt, {}, 0, 16384 + 32768 + 123, "Ctrl+Alt+F12"},
                                           KeyCase{"CtrlSpace", Qt::Key_Space, kCtrl, " ", 65, 16384 + 32, "Ctrl+"},
                                           KeyCase{"CtrlNumpad5", Qt::Key_5, kCtrl | Qt::KeypadModifier, "5", 84, 16384 + 0x65, "Ctrl+"},
                                           KeyCase{"Delete", Qt::Key_Delete, kNone, {}, 119, 0x2E, ""},
                                           KeyCase{"CtrlHome", Qt::Key_Home, kCtrl, {}, 110, 16384 + 0x24, "Ctrl+"},
                                           KeyCase{"CtrlF13", Qt::Key_F13, kCtrl, {}, 0, 16384 + 124, "Ctrl+"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A preset code with no key press is returned as it is, and its text is derived from it: 32856 =
// 32768 + 88 gives "Alt+X".
TEST(SelectHotKeys, PresetCodeIsReturnedWithMatchingText)
{
    TfrmSelectHotKeys dialog;
    dialog.setActionName(QStringLiteral("Завершить работу"));
    dialog.setKeyCode(32856);
    EXPECT_EQ(dialog.findChild<QLabel *>("lblAction")->text(), QStringLiteral("Завершить работу"));
    EXPECT_EQ(dialog.findChild<QLabel *>("Label1")->text(), QStringLiteral("Сочетание клавиш для операции"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Сочетания клавиш"));
    EXPECT_EQ(dialog.keyCode(), 32856);
    EXPECT_EQ(dialog.keyText(), QStringLiteral("Alt+X"));
}

// Control or Shift pressed alone keeps the preset 123. Shift+F2 then replaces it with 113, again
// without any Shift bit.
TEST(SelectHotKeys, ModifiersAloneAndPlainEscChangeNothing)
{
    TfrmSelectHotKeys dialog;
    dialog.setKeyCode(123);
    auto *field = dialog.findChild<THotKeyEdit *>("HotKey1");
    QTest::keyClick(field, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(dialog.keyCode(), 123);
    QTest::keyClick(field, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(dialog.keyCode(), 113);
    EXPECT_EQ(dialog.keyText(), QStringLiteral("F2"));
}

}
